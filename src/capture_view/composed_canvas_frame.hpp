#pragma once

#include <memory>

#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "render/scene.hpp"

namespace brivanta::capture_view {

// The window's composition of the whole canvas with the annotations, when every pixel is opaque,
// and the scene and source it was composed from. It holds the pixels an export of those very
// layers renders, so an output cuts its area from it rather than rendering the area again.
struct ComposedCanvasFrame {
    render::SharedScene scene;
    render::SceneSource source;
    image::PixelRect canvas;
    std::shared_ptr<const image::BgraImage> pixels;
};

}  // namespace brivanta::capture_view
