#pragma once

#include <cstdint>
#include <vector>

#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The size rules of the image tools: every image a tool makes or takes is checked against a side
// cap and a pixel cap before a buffer is reserved, and a refused allocation is a message of its
// own instead of the end of the process.
namespace brivanta::image {

struct ImageLimits {
    std::uint64_t pixel_cap = 0;
    std::uint32_t side_cap = 0;
};

// 4 × width × height, or the refusal of a zero or over-cap side, too many pixels, or an overflow.
core::Result<std::uint64_t> check_image_limits(std::uint32_t width, std::uint32_t height,
                                               std::uint32_t side_cap, std::uint64_t pixel_cap);
inline core::Result<std::uint64_t> compute_bgra_length(std::uint32_t width, std::uint32_t height,
                                                       const ImageLimits& limits) {
    return check_image_limits(width, height, limits.side_cap, limits.pixel_cap);
}

// The pixel count of an image within the limits whose buffer is exactly 4 × width × height.
core::Result<std::uint64_t> check_bgra_buffer(const BgraImage& image, const ImageLimits& limits);

// A zero-filled buffer of exactly `bytes`, or "Not enough memory to process the images".
core::Result<std::vector<std::uint8_t>> try_allocate_pixel_buffer(std::uint64_t bytes);

}  // namespace brivanta::image
