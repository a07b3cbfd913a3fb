#pragma once

#include <optional>

#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "long_clip/clip_projection.hpp"

// Crossing between the whole stitched source and the clipped canvas for what reads source
// pixels (recognition) and what needs the part of the source on screen.
namespace brivanta::long_clip {

// `image` covers `range` of the source; the result keeps only the kept parts, everything cut
// or trimmed white, so recognition never reads what the user removed.
core::Result<image::BgraImage> map_recognition_image_to_clip(image::BgraImage image, const image::PixelRect& range,
                                                             const LongClip& clip);

// The bounding source rectangle of every piece the client area shows; none when none is visible.
core::Result<std::optional<image::PixelRect>> visible_clip_source_region(const LongClipProjection& projection,
                                                                         const ClipViewTransform& view,
                                                                         const image::PixelRect& client);

}  // namespace brivanta::long_clip
