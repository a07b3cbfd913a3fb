#pragma once

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "long_clip/long_clip_edit.hpp"

namespace brivanta::long_clip {

// The finished clipped image from the whole source rendered with its annotations: the kept bands
// one after the other along the axis, only the cross range across it. Refuses an output over
// 65,535 a side or 32 megapixels, and a rendered image that is not the clip's source size.
core::Result<image::BgraImage> export_clipped_long_image(const image::BgraImage& rendered, const LongClip& clip);

}  // namespace brivanta::long_clip
