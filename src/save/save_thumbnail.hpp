#pragma once

#include "image/bgra_image.hpp"

namespace brivanta::save {

// The save panel's preview: a bilinear downscale sampled at pixel centres into at most 960 × 600,
// never enlarged, at least 1 × 1. Alpha is filtered like the colours (straight, as the panel
// shows it).
image::BgraImage make_save_thumbnail(const image::BgraImage& source);

}  // namespace brivanta::save
