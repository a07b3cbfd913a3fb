#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// Uncompressed 24- and 32-bit BMPs (BI_RGB, or 32-bit BI_BITFIELDS with masks of one run of bits
// each, after a 40-byte header or inside a V2 to V5 one), the forms screenshots and our own
// encoder produce, read by hand, looking at `cancel` before each row. Alpha comes only from an
// alpha mask (V3 headers and later, with BI_BITFIELDS); without one the pixels are opaque, and
// 32-bit BI_RGB's fourth byte is unused.
extern const DecoderEntry kBmpDecoder;

}  // namespace brivanta::image
