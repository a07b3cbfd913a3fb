#pragma once

#include <cstdint>
#include <vector>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::image {

// Succeeds for 1..100.
core::Result<void> validate_webp_quality(std::uint8_t quality);

// Lossy VP8 WebP of `image` through libwebp, with what libwebp will allocate charged in advance
// against a 256 MiB budget (plus `resident_bytes` the caller already holds), the output kept
// under `output_limit` bytes, and `cancel` looked at throughout the encode.
core::Result<std::vector<std::uint8_t>> encode_lossy_webp(const BgraImage& image, std::uint8_t quality,
                                                          std::uint64_t resident_bytes,
                                                          std::uint64_t output_limit,
                                                          const core::CancelToken& cancel);

// The bytes charged for libwebp for an image of this size, with or without an alpha plane.
std::uint64_t model_webp_encode_workspace(std::uint32_t width, std::uint32_t height, bool has_alpha);

}  // namespace brivanta::image
