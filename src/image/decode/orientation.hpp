#pragma once

#include "image/bgra_image.hpp"
#include "image/decode/decoded_image.hpp"

namespace brivanta::image {

// The image turned and mirrored as `orientation` says, in a new buffer (the source stays as it
// was; quarter turns swap width and height). `Unchanged` and `NotRead` return a copy.
BgraImage apply_orientation(const BgraImage& image, ImageOrientation orientation);

} // namespace brivanta::image
