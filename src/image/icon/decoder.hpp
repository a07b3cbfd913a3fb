#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// One-entry icon files, the form the icon reader gives each payload: a PNG payload through the
// PNG decoder or a device-independent bitmap (1, 4 and 8 bits with a palette, 24 and 32 bits; an
// AND mask gives transparency where the bitmap has no alpha of its own). `cancel` is looked at
// between rows.
extern const DecoderEntry kIcoDecoder;

} // namespace brivanta::image
