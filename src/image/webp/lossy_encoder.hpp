#pragma once

#include <cstdint>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/byte_writer.hpp"

namespace brivanta::image {

// Succeeds for 1..100.
core::Result<void> validate_webp_quality(std::uint8_t quality);

// The most bytes a lossy WebP may take unless the caller says otherwise.
inline constexpr std::uint64_t kLossyWebpOutputLimit = 134'217'728;

struct WebpLossyOptions {
    std::uint8_t quality = 90;  // 1–100
    // Bytes the caller already holds, charged with libwebp's workspace against the 256 MiB budget.
    std::uint64_t resident_bytes = 0;
    std::uint64_t output_limit = kLossyWebpOutputLimit;
};

// Lossy VP8 WebP of `image` through libwebp, with what libwebp will allocate charged in advance
// against a 256 MiB budget, the output kept under the output limit, and `cancel` looked at
// throughout the encode. The file is built in memory (its growth is part of the budget) and
// written to `out` when complete.
core::Result<void> encode_webp_lossy(const BgraImage& image, const WebpLossyOptions& options, ByteWriter& out,
                                     const core::CancelToken& cancel);

// The bytes charged for libwebp for an image of this size, with or without an alpha plane.
std::uint64_t model_webp_encode_workspace(std::uint32_t width, std::uint32_t height, bool has_alpha);

}  // namespace brivanta::image
