/*
 * Does the geometry and pixel copying behind showing an image in quarter turns. A size check
 * yields a plan that always carries the unrotated width and height, and tile rotation and view
 * re-anchoring both work from such a plan. Tiles are placed by mapping their rectangle first and
 * then pulling each output pixel from its source position. Re-anchoring goes through unrotated
 * coordinates, so any turn can follow any other.
 */
#include "viewer/image_rotation.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace brivanta::viewer {

namespace {

core::Error canceled_error() { return core::Error(core::ErrorKind::cancelled, {"图片旋转已取消", "Image rotation canceled"}); }

// NaN, infinity and a zoom of 0 or less are refused, since the zoom is divided by later.
bool finite_view(const ImageViewTransform& view) {
    return std::isfinite(view.offset_x) && std::isfinite(view.offset_y) && std::isfinite(view.zoom) && view.zoom > 0;
}

struct Point {
    float x = 0;
    float y = 0;
};

}  // namespace

core::Result<RotationPlan> check_rotation_size(std::uint32_t width, std::uint32_t height, std::uint8_t turns) {
    // The product is taken in 64 bits so large sides cannot wrap. 8000 × 4000 is exactly
    // 32,000,000 pixels and passes.
    const std::uint64_t pixels = std::uint64_t{width} * height;
    if (width < 1 || height < 1 || width > 65'535 || height > 65'535 || pixels > 32'000'000 ||
        pixels * 4 > kRotationBufferBudget)
        return core::Error::budget({"图片旋转尺寸超过查看预算", "Image rotation exceeds the viewing budget"});
    return RotationPlan{width, height, static_cast<std::uint8_t>(turns % 4)};
}

std::optional<image::PixelRect> map_rect_to_rotation(const RotationPlan& plan, const image::PixelRect& r) {
    if (r.width == 0 || r.height == 0) return std::nullopt;
    // Summed in 64 bits, so a huge x or width cannot wrap round and appear to fit.
    if (std::uint64_t{r.x} + r.width > plan.width || std::uint64_t{r.y} + r.height > plan.height) return std::nullopt;
    const std::uint32_t w = plan.width, h = plan.height;
    // In a 10 × 6 image, the rectangle at (2, 1) of size 3 × 2 lands after one clockwise turn at x
    // = 6 - 1 - 2 = 3, y = 2, with size 2 × 3.
    switch (plan.turns % 4) {
    case 1: return image::PixelRect{h - r.y - r.height, r.x, r.height, r.width};
    case 2: return image::PixelRect{w - r.x - r.width, h - r.y - r.height, r.width, r.height};
    case 3: return image::PixelRect{r.y, w - r.x - r.width, r.height, r.width};
    default: return r;
    }
}

core::Result<RotatedTile> rotate_tile(const RotationPlan& plan, const image::PixelRect& tile, const image::BgraImage& pixels,
                                      std::uint64_t byte_budget, const core::CancelToken& cancel) {
    const auto mapped = map_rect_to_rotation(plan, tile);
    if (!mapped) return core::Error::bad_input({"图片旋转块超出原图", "Rotated tile lies outside the image"});
    const std::uint64_t n = std::uint64_t{tile.width} * tile.height;
    // The pixel buffer must match the tile exactly, as the copy below indexes it without further
    // checks. n * 4 is the copy alone; n * 8 is source and copy together.
    if (pixels.pixels.size() != n * 4 || pixels.width != tile.width || pixels.height != tile.height ||
        n * 4 > std::min(byte_budget, kRotationBufferBudget) || n * 8 > kRotationBufferBudget)
        return core::Error::budget({"图片旋转块超过预算或像素不完整", "Rotated tile exceeds its budget or has incomplete pixels"});
    if (cancel.is_cancelled()) return canceled_error();
    RotatedTile out;
    out.rect = *mapped;
    out.pixels.width = mapped->width;
    out.pixels.height = mapped->height;
    out.pixels.extra = pixels.extra;
    try {
        out.pixels.pixels.resize(n * 4);
    } catch (const std::bad_alloc&) {
        return core::Error::budget({"图片旋转缓冲分配失败", "Rotated tile allocation failed"});
    }
    const std::uint32_t w = tile.width, h = tile.height, out_w = mapped->width;
    const std::uint8_t* src = pixels.pixels.data();
    std::uint8_t* dst = out.pixels.pixels.data();
    for (std::uint32_t r = 0; r < mapped->height; ++r) {
        // Cancellation is looked at once per output row, and the partly filled tile is discarded.
        if (cancel.is_cancelled()) return canceled_error();
        for (std::uint32_t c = 0; c < out_w; ++c) {
            std::uint32_t column = c, row = r;
            // Finds the source pixel for output (c, r). With one turn of a 3 × 2 tile, output (0,
            // 0) reads column 0, row 1: the bottom left corner moves to the top left.
            switch (plan.turns % 4) {
            case 1: column = r, row = h - 1 - c; break;
            case 2: column = w - 1 - c, row = h - 1 - r; break;
            case 3: column = w - 1 - r, row = c; break;
            default: break;
            }
            std::memcpy(dst + (std::uint64_t{r} * out_w + c) * 4, src + (std::uint64_t{row} * w + column) * 4, 4);
        }
    }
    if (cancel.is_cancelled()) return canceled_error();
    return out;
}

core::Result<RotationPlan> reanchor_rotated_viewport(const RotationPlan& current, std::uint8_t new_turns,
                                                     ImageViewTransform& view, const image::PixelRect& area, bool fit) {
    if (area.width == 0 || area.height == 0)
        return core::Error::bad_input({"图片显示区域为空", "Image viewing area is empty"});
    const float W = static_cast<float>(current.width), H = static_cast<float>(current.height);
    const std::uint8_t turns = new_turns % 4;
    ImageViewTransform next = view;
    if (fit) {
        const float rw = turns % 2 ? H : W, rh = turns % 2 ? W : H;
        // The smaller ratio makes both sides fit, and the cap of 1 keeps small images from being
        // enlarged.
        const float scale = std::clamp(std::min(static_cast<float>(area.width) / rw, static_cast<float>(area.height) / rh),
                                       kMinViewZoom, 1.0f);
        next = {(static_cast<float>(area.width) - rw * scale) / 2 + static_cast<float>(area.x),
                (static_cast<float>(area.height) - rh * scale) / 2 + static_cast<float>(area.y), scale};
    } else {
        // Only this branch reads the old view, so fitting still works from an invalid one.
        if (!finite_view(view)) return core::Error::bad_input({"图片视口无效", "Invalid image viewport"});
        const Point centre{static_cast<float>(area.x) + static_cast<float>(area.width) / 2,
                           static_cast<float>(area.y) + static_cast<float>(area.height) / 2};
        // The area's centre expressed in pixels of the image as currently turned.
        const Point d{(centre.x - view.offset_x) / view.zoom, (centre.y - view.offset_y) / view.zoom};
        Point s = d;
        // Undoes the current turn, then the second switch applies the new one. With W = 100, H =
        // 60 and one turn, unrotated (10, 20) is displayed at (40, 10), and (10, 60 - 40) gives it
        // back.
        switch (current.turns % 4) {
        case 1: s = {d.y, H - d.x}; break;
        case 2: s = {W - d.x, H - d.y}; break;
        case 3: s = {W - d.y, d.x}; break;
        default: break;
        }
        Point shown = s;
        switch (turns) {
        case 1: shown = {H - s.y, s.x}; break;
        case 2: shown = {W - s.x, H - s.y}; break;
        case 3: shown = {s.y, W - s.x}; break;
        default: break;
        }
        // Chooses the offset that puts the same image point back under the centre at an unchanged
        // zoom.
        next.offset_x = centre.x - shown.x * view.zoom;
        next.offset_y = centre.y - shown.y * view.zoom;
    }
    if (!finite_view(next)) return core::Error::bad_input({"图片旋转视口无效", "Invalid rotated viewport"});
    view = next;
    return RotationPlan{current.width, current.height, turns};
}

}  // namespace brivanta::viewer
