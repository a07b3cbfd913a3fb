#pragma once

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/byte_writer.hpp"

namespace brivanta::image {

// Nothing to choose yet: every BMP we write has the one form below. The struct keeps the shape
// every encoder shares.
struct BmpOptions {};

// A 24-bit bottom-up BMP (BITMAPINFOHEADER, BI_RGB, no palette) of the image composited over
// white, written row by row, looking at `cancel` before each.
Result<void> encode_bmp(const BgraImage& image, const BmpOptions& options, ByteWriter& out,
                        const core::CancelToken& cancel);

}  // namespace brivanta::image
