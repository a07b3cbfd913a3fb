#pragma once

#include <memory>
#include <vector>

#include "core/error.hpp"
#include "render/scene.hpp"

namespace brivanta::render {

// The canvas bounds of each effect region of the object (turned with it when it is rotated).
std::vector<core::RectF> effect_region_canvas_bounds(const annotation::AnnotationObject& object);

// Mosaic or blur only inside the object's effect regions, computed per touched 256-pixel chunk
// of the canvas; the tiles never overlap.
core::Result<std::shared_ptr<const std::vector<ImagePiece>>> compose_smart_effect(
    const annotation::AnnotationObject& object, const SceneSource& source, const Scene& scene);

}  // namespace brivanta::render
