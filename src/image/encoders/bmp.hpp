#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace brivanta::image {

// A 24-bit bottom-up BMP (BITMAPINFOHEADER, BI_RGB, no palette) of packed RGB rows.
core::Result<std::vector<std::uint8_t>> encode_bmp_rgb(std::uint32_t width, std::uint32_t height,
                                                       std::span<const std::uint8_t> rgb);

}  // namespace brivanta::image
