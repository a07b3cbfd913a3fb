#pragma once

#include <cstdint>

namespace brivanta::image {

// Draws one straight-alpha BGRA pixel over another, as animation frames with "blend over" are
// composited: an opaque source replaces, a transparent one leaves the canvas, anything between is
// the straight-alpha over operator in 32-bit integers, rounded to nearest.
inline void blend_straight_over(const std::uint8_t* source, std::uint8_t* canvas) {
    const std::uint32_t sa = source[3];
    if (sa == 255) {
        canvas[0] = source[0];
        canvas[1] = source[1];
        canvas[2] = source[2];
        canvas[3] = 255;
        return;
    }
    if (sa == 0) return;
    const std::uint32_t e = (255 - sa) * canvas[3];
    const std::uint32_t s = sa * 255 + e;
    for (int c = 0; c < 3; ++c)
        canvas[c] = static_cast<std::uint8_t>((source[c] * sa * 255 + canvas[c] * e + s / 2) / s);
    canvas[3] = static_cast<std::uint8_t>((s + 127) / 255);
}

} // namespace brivanta::image
