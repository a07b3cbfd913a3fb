/*
 * Shapes a label bitmap in one pass, each pixel on its own. The signed distance from the pixel
 * centre to a rounded rectangle gives two weights, one for the outer shape and one for the border
 * ring, and the pixel is rewritten from both.
 */
#include "image/rounded_label.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace brivanta::image {

void round_layered_label(std::span<std::uint8_t> bgra, std::int32_t width, std::int32_t height, double radius,
                         std::int32_t border_width, std::uint32_t border_colour) {
    // A bad size or a short buffer leaves the label untouched.
    if (width <= 0 || height <= 0 || bgra.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        return;
    }
    const double half_w = width / 2.0, half_h = height / 2.0;
    // The radius stops at half the shorter side: 50 on a 40 × 20 label becomes 10.
    const double r = std::clamp(radius, 0.0, std::min(half_w, half_h));
    const double border[3] = {static_cast<double>(border_colour & 0xFF), static_cast<double>((border_colour >> 8) & 0xFF),
                              static_cast<double>((border_colour >> 16) & 0xFF)};
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Signed distance of the pixel centre to the rounded rectangle (negative inside).
            const double qx = std::abs(x + 0.5 - half_w) - half_w + r;
            const double qy = std::abs(y + 0.5 - half_h) - half_h + r;
            const double s = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
            // A ramp one pixel wide across the edge: s = -0.5 gives 1, 0 gives 0.5 and 0.5 gives
            // 0.
            const double coverage = std::clamp(0.5 - s, 0.0, 1.0);
            // With a border of 2 the ring starts at s = -2.5 and is full from -1.5 outwards.
            const double ring = std::clamp(s + border_width + 0.5, 0.0, 1.0);
            std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4];
            for (int c = 0; c < 3; ++c) {
                const double blended = p[c] * (1 - ring) + border[c] * ring;
                p[c] = static_cast<std::uint8_t>(std::lround(blended * coverage));
            }
            p[3] = static_cast<std::uint8_t>(std::lround(255 * coverage));
        }
    }
}

}  // namespace brivanta::image
