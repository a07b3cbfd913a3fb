#include "capture/window_under_point.hpp"

namespace brivanta::capture {

std::optional<image::PixelRect> window_rect_at_point(std::span<const image::PixelRect> windows,
                                                 std::uint32_t screen_width,
                                                 std::uint32_t screen_height, std::int64_t x,
                                                 std::int64_t y) {
    for (const image::PixelRect& w : windows) {
        if (!core::fits_within(w, screen_width, screen_height)) continue;
        // 64-bit sums: a fitting window's edges stay within 32 bits, and the point may be anywhere.
        const std::int64_t left = w.x;
        const std::int64_t top = w.y;
        if (left <= x && x < left + w.width && top <= y && y < top + w.height) return w;
    }
    return std::nullopt;
}

} // namespace brivanta::capture
