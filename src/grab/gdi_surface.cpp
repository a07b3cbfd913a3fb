#include "grab/gdi_surface.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::grab {

void mask_rounded_card(std::span<std::uint8_t> pixels, std::uint32_t width, std::uint32_t height, float scale,
                       double radius, std::uint32_t border_colour) {
    if (height == 0 || width == 0) return;
    const double border = std::max(std::round(static_cast<double>(scale)), 1.0);
    const double w2 = width / 2.0;
    const double h2 = height / 2.0;
    double r = radius * static_cast<double>(scale);
    if (std::isnan(r)) r = std::min(w2, h2);
    r = std::min(std::min(r, w2), h2);
    const double colour[3] = {static_cast<double>(border_colour & 0xff), static_cast<double>((border_colour >> 8) & 0xff),
                              static_cast<double>((border_colour >> 16) & 0xff)};
    for (std::uint32_t i = 0; i < height; ++i) {
        for (std::uint32_t j = 0; j < width; ++j) {
            const double ox = std::abs(j + 0.5 - w2) - w2 + r;
            const double oy = std::abs(i + 0.5 - h2) - h2 + r;
            const double d = std::hypot(std::max(ox, 0.0), std::max(oy, 0.0)) + std::min(std::max(ox, oy), 0.0);
            const double coverage = std::clamp(r - d + 0.5, 0.0, 1.0);
            const double inner = std::clamp(r - d + 0.5 - border, 0.0, 1.0);
            std::uint8_t* p = pixels.data() + (std::size_t{i} * width + j) * 4;
            for (int k = 0; k < 3; ++k) {
                const double value = (colour[k] * (1 - inner) + p[k] * inner) * coverage;
                p[k] = static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0, 255.0));
            }
            p[3] = static_cast<std::uint8_t>(std::round(coverage * 255));
        }
    }
}

}  // namespace brivanta::grab
