#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// Radiance RGBE (".hdr", run-length or flat scanlines, "-Y h +X w" resolution). Samples are
// linear floats, clipped to 0..1 and scaled to 8 bits as every float result is; `cancel` is
// looked at between scanlines.
extern const DecoderEntry kRadianceDecoder;

} // namespace brivanta::image
