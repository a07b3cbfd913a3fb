#pragma once

#include <cstddef>
#include <vector>

#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "long_clip/long_clip_edit.hpp"

namespace brivanta::long_clip {

// What a collapsed cut removed, as small pictures for its hover preview: the first and the last
// 96 pixels of the cut (one picture for a cut of 96 or less), across at most 768 pixels centred in
// the kept cross range, scaled down with the nearest pixel to fit 256 × 88 (112 × 168 sideways).
// A sample outside the image is left out.
std::vector<image::BgraImage> cut_preview_images(const image::BgraImage& source, const LongClip& clip, std::size_t cut);

}  // namespace brivanta::long_clip
