/*
 * Works out where an image sits in its window and converts positions both ways through one origin
 * and scale. A new viewport size leads to a default frame and a fit into it, unless the session
 * has left fit mode. Zooming derives a new transform from the current one. The closing guard at
 * the end is independent of this and only compares saved, warned and current states.
 */
#include "capture_view/image_view_transform.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "settings/ui_language.hpp"

namespace brivanta::capture_view {

namespace {

std::uint32_t rounded_u32(double value) {
    // Written as a negation because comparisons with NaN are false, so NaN also ends here.
    if (!(value > 0)) return 0;
    const double r = std::round(value);
    // The bound is tested as a double, since casting a value out of range would be undefined.
    return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
}

// The 64-bit subtrahend lets callers add two 32-bit bands without wrapping.
std::uint32_t saturating_sub(std::uint32_t a, std::uint64_t b) { return a > b ? static_cast<std::uint32_t>(a - b) : 0; }

}  // namespace

core::PointF image_to_device(const ImageViewTransform& t, core::PointF image) {
    return {t.origin_x + image.x * t.scale, t.origin_y + image.y * t.scale};
}

// Needs a scale other than zero; fitting and zooming keep it at 0.0001 or more.
core::PointF device_to_image(const ImageViewTransform& t, core::PointF device) {
    return {(device.x - t.origin_x) / t.scale, (device.y - t.origin_y) / t.scale};
}

std::uint32_t points_to_device_pixels(float points, float scale) {
    return rounded_u32(static_cast<double>(points) * static_cast<double>(scale));
}

image::PixelRect default_image_frame(std::uint32_t width, std::uint32_t height, float scale) {
    const double s = scale;
    const std::uint32_t side = rounded_u32(24 * s), top = rounded_u32(92 * s);
    const bool wide = static_cast<double>(width) / s >= 760;
    const std::uint32_t bottom = rounded_u32(s * (wide ? 196 : 260));
    // A small viewport limits the offsets to a quarter of its width and a third of its height, and
    // the size never drops below 1. At 1000 × 800 and scale 1 the frame is x 24, y 92, 952 wide
    // and 512 high.
    const std::uint32_t x = std::min(width / 4, side), y = std::min(height / 3, top);
    const std::uint32_t w = std::max(saturating_sub(width, std::uint64_t{side} * 2), 1u);
    const std::uint32_t h = std::max(saturating_sub(height, std::uint64_t{top} + bottom), 1u);
    return {x, y, w, h};
}

ImageViewTransform fit_image_transform(const image::PixelRect& frame, std::uint32_t image_width, std::uint32_t image_height) {
    const float fw = static_cast<float>(frame.width), fh = static_cast<float>(frame.height);
    // At least 1, so an empty image does not divide by zero below.
    const float iw = static_cast<float>(std::max(image_width, 1u)), ih = static_cast<float>(std::max(image_height, 1u));
    // The tighter side decides: a 2000 × 1000 image in a 952 × 512 frame at (24, 92) gets 0.476,
    // is drawn 952 × 476 and starts at (24, 110).
    const float scale = std::clamp(std::min(fw / iw, fh / ih), 0.0001f, 1.0f);
    return {static_cast<float>(frame.x) + (fw - static_cast<float>(image_width) * scale) * 0.5f,
            static_cast<float>(frame.y) + (fh - static_cast<float>(image_height) * scale) * 0.5f, scale};
}

ImageViewTransform zoom_about(const ImageViewTransform& t, float scale, float x, float y) {
    if (!(std::isfinite(scale) && scale > 0)) return t;
    const float next = std::clamp(scale, 0.0001f, 8.0f);
    // Finds the image position under the point, then places the origin so it lands there again.
    // With origin 100, scale 1 and x 300, zooming to 2 gives origin -100, and -100 + 200 × 2 is
    // 300.
    return {x - (x - t.origin_x) / t.scale * next, y - (y - t.origin_y) / t.scale * next, next};
}

core::PointF frame_centre(const image::PixelRect& frame) {
    return {static_cast<float>(frame.x) + static_cast<float>(frame.width) * 0.5f,
            static_cast<float>(frame.y) + static_cast<float>(frame.height) * 0.5f};
}

bool update_image_viewport(ImageSession& session, std::uint32_t width, std::uint32_t height, float scale,
                           std::uint32_t image_width, std::uint32_t image_height) {
    if (width == session.viewport_width && height == session.viewport_height) return false;
    session.viewport_width = width;
    session.viewport_height = height;
    if (session.fit_mode) {
        session.transform = fit_image_transform(default_image_frame(width, height, scale), image_width, image_height);
    }
    return true;
}

bool confirm_discard_unsaved_changes(const std::optional<SavedState>& saved, std::optional<SavedState>& warned,
                                     const SavedState& current, std::string& status) {
    // An edit made after the warning differs from the warned state, so the next attempt to close
    // warns again.
    if (!saved || *saved == current || (warned && *warned == current)) return true;
    warned = current;
    status = settings::pick_ui_text("有未保存的修改：再按一次 Esc 或再次关闭即放弃；Ctrl+C 复制，Ctrl+S 保存。",
                                    "Unsaved changes: press Esc or close again to discard; Ctrl+C copies, Ctrl+S saves.");
    return false;
}

}  // namespace brivanta::capture_view
