#pragma once

#include "core/error.hpp"
#include "render/output_projection.hpp"
#include "render/scene.hpp"

namespace brivanta::render {

// Re-renders each layer of the scene through the projection over `target`, which already holds
// the projected source (`new_output_projection`): vector layers from their meshes at the output
// resolution, text, watermarks and serial numbers drawn again at the output size, other raster
// layers resampled (nearest pixel).
core::Result<void> render_projected_scene(const Scene& scene, BgraImage& target, const SceneSource& source,
                                          const OutputProjection& projection);

// With `identity_shortcut`, an identity projection paints the scene directly.
core::Result<void> project_scene(const Scene& scene, BgraImage& target, const SceneSource& source,
                                 const OutputProjection& projection, bool identity_shortcut);

}  // namespace brivanta::render
