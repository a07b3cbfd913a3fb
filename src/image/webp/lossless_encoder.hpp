#pragma once

#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/byte_writer.hpp"

namespace brivanta::image {

// libwebp's default lossless settings; nothing to choose yet. The struct keeps the shape every
// encoder shares.
struct WebpLosslessOptions {};

// Lossless WebP (VP8L) that decodes to exactly the encoded pixels, the colour under transparent
// pixels included. At most 16384 pixels a side and 32 megapixels; `cancel` is looked at through
// libwebp's progress hook.
Result<void> encode_webp_lossless(const BgraImage& image, const WebpLosslessOptions& options, ByteWriter& out,
                                  const core::CancelToken& cancel);

}  // namespace brivanta::image
