#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// Still WebP (lossy, lossless, with or without alpha) through libwebp's incremental decoder, fed
// the source in chunks so that `cancel` is looked at between them; an animated WebP shows its
// first frame through libwebp's animation decoder.
extern const DecoderEntry kWebpDecoder;

}  // namespace brivanta::image
