#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// QOI ("Quite OK Image", 3 or 4 channels), decoded by hand row by row; `cancel` is looked at
// between rows. Data that ends before the last pixel is refused.
extern const DecoderEntry kQoiDecoder;

} // namespace brivanta::image
