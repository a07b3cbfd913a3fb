/*
 * Decides which source cells a view of the projection needs and how coarsely to sample them, then
 * reduces one cell's pixels to that sampling. Planning runs each projected segment through the
 * visible range test, shifts the result back to source coordinates and collects the cells it
 * touches. The step chosen there covers the whole plan. Rendering takes one cell with its source
 * rectangle and a step, and yields an opaque image. Invalid geometry comes back as an error, while
 * a segment out of view is simply skipped.
 */
#include "long_clip/clip_preview.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <set>
#include <utility>

namespace brivanta::long_clip {
namespace {

core::Error refusal(const char* zh) { return core::Error::bad_input(core::BilingualText::untranslated(zh)); }

bool end_overflows(std::uint32_t start, std::uint32_t length) {
    // The sum is formed in 64 bits, since a 32-bit one would wrap and hide the overflow being
    // tested.
    return static_cast<std::uint64_t>(start) + length > std::numeric_limits<std::uint32_t>::max();
}

std::uint32_t clamp_u32(double v) {
    // Clamping comes before the cast because converting an out-of-range double to an integer is
    // undefined.
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

std::uint64_t ceil_div(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

}  // namespace

core::Result<std::optional<image::PixelRect>> visible_image_range(const image::PixelRect& range, const ClipViewTransform& view,
                                                                  const image::PixelRect& client) {
    if (end_overflows(range.x, range.width) || end_overflows(range.y, range.height)) return refusal("图片范围端点溢出");
    if (end_overflows(client.x, client.width) || end_overflows(client.y, client.height)) return refusal("图片客户区端点溢出");
    if (client.width == 0 || client.height == 0 || range.width == 0 || range.height == 0 || !std::isfinite(view.scale) ||
        !(view.scale > 0) || !std::isfinite(view.offset_x) || !std::isfinite(view.offset_y))
        return refusal("图片可见范围或视口无效");
    const double scale = view.scale;
    // The inverse of device = image * scale + offset, applied to the client's edges. At scale 0.5
    // with offset 0, a client from 0 to 100 shows image pixels 0 to 200.
    const double left = (static_cast<double>(client.x) - view.offset_x) / scale;
    const double top = (static_cast<double>(client.y) - view.offset_y) / scale;
    const double right = (static_cast<double>(client.x) + client.width - view.offset_x) / scale;
    const double bottom = (static_cast<double>(client.y) + client.height - view.offset_y) / scale;
    constexpr double kLimit = 9.2233720368547758e18;  // 2^63
    for (const double v : {left, top, right, bottom})
        if (!std::isfinite(v) || std::abs(v) >= kLimit) return refusal("图片逆变换坐标溢出或范围为空");
    // A huge offset can swallow the client's width in double precision and make both edges equal,
    // so an empty result is refused here although the client itself is not empty.
    if (!(left < right) || !(top < bottom)) return refusal("图片逆变换坐标溢出或范围为空");
    const double rx0 = range.x, ry0 = range.y;
    const double rx1 = rx0 + range.width, ry1 = ry0 + range.height;
    // Edges that merely touch count as not visible. Passing this test means the ranges overlap, so
    // the subtraction of the clamped ends below cannot wrap.
    if (right <= rx0 || bottom <= ry0 || left >= rx1 || top >= ry1) return std::optional<image::PixelRect>{};
    const std::uint32_t x0 = clamp_u32(std::max(rx0, std::floor(left) - 2));
    const std::uint32_t x1 = clamp_u32(std::min(rx1, std::ceil(right) + 2));
    const std::uint32_t y0 = clamp_u32(std::max(ry0, std::floor(top) - 2));
    const std::uint32_t y1 = clamp_u32(std::min(ry1, std::ceil(bottom) + 2));
    return std::optional<image::PixelRect>{image::PixelRect{x0, y0, x1 - x0, y1 - y0}};
}

core::Result<ClipPreviewPlan> plan_clip_preview_tiles(const LongClipProjection& projection, const ClipViewTransform& view,
                                                      const image::PixelRect& client) {
    if (!std::isfinite(view.scale) || !(view.scale > 0)) return refusal("剪辑预览缩放无效");
    ClipPreviewPlan plan;
    // An empty client yields an empty plan with step 1; it has to return here because the visible
    // range test would refuse it as an error.
    if (client.width == 0 || client.height == 0) return plan;
    // Two segments can need the same cell, for example the pieces on either side of a short cut;
    // the set keeps it once.
    std::set<std::pair<std::uint32_t, std::uint32_t>> cells;  // (row, column), in tile order
    for (const ProjectionSegment& segment : projection.segments) {
        BRIVANTA_TRY(const auto visible, visible_image_range(segment.projected_rect, view, client));
        if (!visible) continue;
        // The segment offset is projected minus source, so subtracting it returns to the source.
        // After a collapsed cut of 100 to 300 the offset is -200, and projected 100 becomes 300.
        const std::int64_t sx = static_cast<std::int64_t>(visible->x) - segment.offset_x;
        const std::int64_t sy = static_cast<std::int64_t>(visible->y) - segment.offset_y;
        if (sx < 0 || sy < 0) return refusal("剪辑可见片段超出原图");
        if (visible->width == 0 || visible->height == 0 || sx + visible->width > projection.original_width ||
            sy + visible->height > projection.original_height)
            return refusal("剪辑预览区域超出原图");
        const auto x = static_cast<std::uint32_t>(sx), y = static_cast<std::uint32_t>(sy);
        // The last index comes from the last pixel inside, hence the -1: x 1000 with width 100
        // ends at 1099 and touches columns 0 and 1, while a piece ending exactly at 1024 stays in
        // column 0.
        for (std::uint32_t row = y / kClipPreviewCell; row <= (y + visible->height - 1) / kClipPreviewCell; ++row)
            for (std::uint32_t column = x / kClipPreviewCell; column <= (x + visible->width - 1) / kClipPreviewCell; ++column)
                cells.emplace(row, column);
    }
    for (const auto& [row, column] : cells) {
        const std::uint32_t x = column * kClipPreviewCell, y = row * kClipPreviewCell;
        // Cells at the far edges are cut to the image: with a width of 2500, column 2 starts at
        // 2048 and is 452 wide.
        plan.tiles.push_back({x, y, std::min(kClipPreviewCell, projection.original_width - x),
                              std::min(kClipPreviewCell, projection.original_height - y)});
    }
    // Takes the largest power of two, up to 1024, whose sample still covers no more than one
    // device pixel; scale 0.3 gives 2, as 4 would cover 1.2. Scales above 0.5 keep 1.
    std::uint32_t step = 1;
    while (step < 1024 && static_cast<double>(step) * 2 * view.scale <= 1) step *= 2;
    if (!plan.tiles.empty()) {
        for (;;) {
            std::uint64_t texels = 0;
            // Counts with the same rounding up as the renderer, so the budget matches the real
            // grids. Eight full cells at step 1 make 8,388,608 texels, over the limit, and step 2
            // brings them to 2,097,152.
            for (const image::PixelRect& t : plan.tiles) texels += ceil_div(t.width, step) * ceil_div(t.height, step);
            if (texels <= kClipPreviewTexels) break;
            if (step == 1024) return refusal("剪辑可见预览超过纹理预算");
            step *= 2;
        }
    }
    plan.step = static_cast<std::uint16_t>(step);
    return plan;
}

core::Result<ClipPreviewTile> render_clip_preview_tile(const image::BgraImage& tile, const image::PixelRect& rect,
                                                       std::uint16_t step) {
    const bool power_of_two = step >= 1 && step <= 1024 && (step & (step - 1)) == 0;
    // The rectangle's origin must lie on the step grid so that blocks of neighbouring cells line
    // up. Planned cells start at multiples of 1024, which every allowed step divides.
    if (!power_of_two || rect.x % step != 0 || rect.y % step != 0 || tile.width != rect.width || tile.height != rect.height ||
        tile.width == 0 || tile.width > kClipPreviewCell || tile.height == 0 || tile.height > kClipPreviewCell ||
        !tile.has_consistent_size())
        return refusal("剪辑预览小块尺寸或采样格无效");
    const auto columns = static_cast<std::uint32_t>(ceil_div(tile.width, step));
    const auto rows = static_cast<std::uint32_t>(ceil_div(tile.height, step));
    // The covered size may exceed the cell because a partial last block still takes a full grid
    // pixel: width 452 at step 8 gives 57 columns covering 456.
    ClipPreviewTile out{rect.x, rect.y, std::uint32_t{step} * columns, std::uint32_t{step} * rows, {}};
    try {
        out.image.pixels.resize(static_cast<std::size_t>(columns) * rows * 4);
    } catch (const std::bad_alloc&) {
        return core::Error::internal("剪辑预览小块内存不足");
    }
    out.image.width = columns;
    out.image.height = rows;
    for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::uint32_t column = 0; column < columns; ++column) {
            std::uint64_t sums[3] = {0, 0, 0};
            const std::uint32_t x0 = column * step, y0 = row * step;
            const std::uint32_t x1 = std::min(tile.width, x0 + step), y1 = std::min(tile.height, y0 + step);
            for (std::uint32_t y = y0; y < y1; ++y) {
                for (std::uint32_t x = x0; x < x1; ++x) {
                    const std::uint8_t* p = tile.pixels.data() + (static_cast<std::size_t>(y) * tile.width + x) * 4;
                    // The rectangle's origin is added so the squares continue unbroken from one
                    // cell to the next.
                    const bool odd = ((rect.y + y) / 16) % 2 != ((rect.x + x) / 16) % 2;
                    const std::uint32_t ground = odd ? 192 : 224;
                    const std::uint32_t a = p[3];
                    // Each pixel is blended before averaging, with colour weighted by its own
                    // alpha, so the input is treated as not premultiplied. Alpha 255 returns the
                    // colour unchanged and alpha 0 the ground.
                    for (int c = 0; c < 3; ++c) sums[c] += (std::uint32_t{p[c]} * a + (255 - a) * ground + 127) / 255;
                }
            }
            // Divides by the pixels really in the block, not step squared, or partial blocks at
            // the right and bottom edges would come out too dark.
            const std::uint64_t n = std::uint64_t{x1 - x0} * (y1 - y0);
            std::uint8_t* q = out.image.pixels.data() + (static_cast<std::size_t>(row) * columns + column) * 4;
            for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>((sums[c] + n / 2) / n);
            q[3] = 255;
        }
    }
    return out;
}

}  // namespace brivanta::long_clip
