#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// The first image of a GIF87a or GIF89a file through giflib, composed onto the logical screen
// (transparent where the image does not cover it or its colour is the transparent index), one
// row at a time so that `cancel` is looked at between rows.
extern const DecoderEntry kGifDecoder;

} // namespace brivanta::image
