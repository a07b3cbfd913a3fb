#pragma once

#include <cstddef>
#include <cstdint>

#include "image/bgra_image.hpp"

namespace brivanta::testing {

// An opaque image whose every pixel differs from its neighbours and from its mirror images, so a
// shifted, mirrored or wrongly scaled copy never matches it by chance.
inline image::BgraImage asymmetric_pattern(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            auto* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 3 + y);
            p[1] = static_cast<std::uint8_t>(y * 5 + 1);
            p[2] = static_cast<std::uint8_t>(x * 7 + y * 2);
            p[3] = 255;
        }
    }
    return image;
}

}  // namespace brivanta::testing
