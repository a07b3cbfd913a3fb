#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "image/bgra_image.hpp"

namespace brivanta::image {

struct ScaledImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Shrinks 4-byte pixels to fit the box (never enlarging, aspect kept up to rounding); each output
// pixel is the plain, truncated average of the source block under it, every byte on its own.
// `pixels` must hold at least width × height × 4 bytes.
ScaledImage downscale_to_fit_box(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> pixels,
                                 std::uint32_t box_width, std::uint32_t box_height);

}  // namespace brivanta::image
