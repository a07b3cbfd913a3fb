#pragma once

#include <cstdint>

namespace brivanta::image {

// One row of 8-bit chunky samples to straight-alpha BGRA: `channels` 1 grey, 2 grey and alpha,
// 3 RGB, 4 RGBA; grey goes to blue, green and red alike, a pixel without alpha is opaque.
void chunky_row_to_bgra(const std::uint8_t* in, std::uint32_t columns, std::uint32_t channels,
                        std::uint8_t* out);

} // namespace brivanta::image
