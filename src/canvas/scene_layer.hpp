#pragma once

#include <cstdint>
#include <vector>

#include "canvas/capture_canvas.hpp"
#include "core/error.hpp"
#include "render/scene.hpp"

namespace brivanta::canvas {

// Puts a scene's annotations on screen: the layers are painted on the CPU, exactly as exports
// paint them, into a transparent image of the canvas that the canvas shows over its frozen tiles.
// The image is kept until the shared scene changes, so frames that only move the pointer or the
// selection cost nothing here.
class SceneLayerPainter {
public:
    // The images for this scene over a canvas of this size; empty for a scene without layers.
    core::Result<std::vector<PlacedImage>> refresh(const render::SharedScene& scene, std::uint32_t canvas_width,
                                                   std::uint32_t canvas_height);

private:
    render::SharedScene scene_;
    image::PixelRect canvas_;
    std::vector<PlacedImage> images_;
};

}  // namespace brivanta::canvas
