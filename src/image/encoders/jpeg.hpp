#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/error.hpp"

namespace brivanta::image {

// A baseline JFIF 1.02 JPEG of packed RGB rows: no chroma subsampling, the standard's example
// quantisation tables scaled by `quality` (1-100) and its standard Huffman tables.
core::Result<std::vector<std::uint8_t>> encode_jpeg_rgb(std::uint32_t width, std::uint32_t height,
                                                        std::span<const std::uint8_t> rgb,
                                                        std::uint8_t quality);

}  // namespace brivanta::image
