#pragma once

#include <cstdint>

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/byte_writer.hpp"

namespace brivanta::image {

struct JpegOptions {
    std::uint8_t quality = 90;  // 1–100
};

// Succeeds for 1..100.
Result<void> validate_jpeg_quality(std::uint8_t quality);

// A baseline JFIF 1.02 JPEG of the image composited over white: no chroma subsampling, the
// standard's example quantisation tables scaled by the quality and its standard Huffman tables.
// Rows are flattened and compressed one at a time, looking at `cancel` before each.
Result<void> encode_jpeg(const BgraImage& image, const JpegOptions& options, ByteWriter& out,
                         const core::CancelToken& cancel);

}  // namespace brivanta::image
