#pragma once

#include "image/decoders/decoder.hpp"

namespace brivanta::image {

// The first directory of a TIFF or BigTIFF file through libtiff (`TIFFClientOpen` over the
// caller's buffer, with libtiff's largest single allocation capped), read through libtiff's RGBA
// interface in bands of rows so that `cancel` is looked at between bands. The file's orientation
// tag is reported, not applied: the dispatcher turns the image.
extern const DecoderEntry kTiffDecoder;

} // namespace brivanta::image
