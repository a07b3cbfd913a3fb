#pragma once

#include "image/codecs/decoder.hpp"

namespace brivanta::image {

// The first directory of a TIFF or BigTIFF file through libtiff (`TIFFClientOpen` over the
// input's view, mapped when the view is one piece, with libtiff's largest single allocation
// capped). Unsigned 8- and 16-bit grey and RGB samples, with or without alpha, in strips or tiles,
// chunky or planar, are read chunk by chunk (`tiff_samples`), 16-bit ones handed over as samples;
// every other layout goes through libtiff's RGBA interface in bands of rows. `cancel` is looked at
// between rows of chunks or bands. The file's orientation tag is reported, not applied: the
// dispatcher turns the image.
extern const DecoderEntry kTiffDecoder;

} // namespace brivanta::image
