#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// farbfeld (16-bit big-endian RGBA), each sample rounded to the nearest 8-bit value; `cancel`
// is looked at between rows.
extern const DecoderEntry kFarbfeldDecoder;

} // namespace brivanta::image
