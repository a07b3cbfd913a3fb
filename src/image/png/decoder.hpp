#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// PNG through libpng's simplified reader, which brings every colour type, bit depth and gamma to
// 8-bit sRGB BGRA. It decodes the whole image in one call, so `cancel` is looked at only before.
extern const DecoderEntry kPngDecoder;

}  // namespace brivanta::image
