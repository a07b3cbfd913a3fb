#pragma once

#include "annotation/object.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"
#include "render/output_projection.hpp"

namespace brivanta::annotation {

// Draws a Text, Watermark or Serial object straight into `target` through `projection`: glyphs
// are shaped again at the target's own resolution and rotation, and outline and box distances
// are measured in document units so the look does not change with the zoom. Composites; never
// clears the target.
core::Result<void> render_projected_text(const AnnotationObject& object, image::BgraImage& target,
                                         const output_projection::OutputProjection& projection);

}  // namespace brivanta::annotation
