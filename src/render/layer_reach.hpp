#pragma once

#include <optional>

#include "render/scene.hpp"

// Which canvas pixels painting one layer may change, so that a composition whose top layers
// changed repaints only the part those layers touch. Every bound here is the one the layer's
// painter itself clips its writes to.
namespace brivanta::render {

// The smallest rectangle holding both.
PixelRect unite_pixel_rects(const PixelRect& a, const PixelRect& b);

// The pixels of `canvas` that painting `layer` may change: none for a layer that paints nothing
// there, the whole canvas for a layer whose writes are not bounded by a shape (text, spotlight).
std::optional<PixelRect> scene_layer_reach(const SceneLayer& layer, const PixelRect& canvas);

}  // namespace brivanta::render
