#pragma once

#include "image/decoders/decoder.hpp"

namespace brivanta::image {

// OpenEXR through the OpenEXR library over the caller's buffer: the first part that is not deep
// and has channels named "R", "G" and "B" ("A" optional, else opaque), shown over its display
// window (data outside it clipped, display pixels without data black and transparent where the
// part has alpha), floats clipped to 0..1. Read in bands of rows; `cancel` is looked at between
// bands and before every read the library makes.
extern const DecoderEntry kOpenExrDecoder;

} // namespace brivanta::image
