#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// Netpbm P1 to P6 (bitmaps, grey and colour maps, plain or raw) and PAM (P7, depths 1 to 4),
// with maximum values up to 65535 scaled to 8 bits; `cancel` is looked at between rows.
extern const DecoderEntry kPnmDecoder;

} // namespace brivanta::image
