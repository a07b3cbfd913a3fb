#include "canvas/scene_layer.hpp"

#include <memory>

#include "render/raster.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::canvas {

core::Result<std::vector<PlacedImage>> SceneLayerPainter::refresh(const render::SharedScene& scene,
                                                                  std::uint32_t canvas_width,
                                                                  std::uint32_t canvas_height) {
    const image::PixelRect canvas{0, 0, canvas_width, canvas_height};
    if (scene == scene_ && canvas == canvas_) return images_;
    scene_.reset();
    images_.clear();
    if (!scene || scene->layers.empty() || canvas_width == 0 || canvas_height == 0) {
        scene_ = scene;
        canvas_ = canvas;
        return images_;
    }
    image::BgraImage target = render::new_bgra_image(canvas);
    BRIVANTA_TRY_VOID(render::paint_scene_into_image(*scene, target, canvas));
    images_.push_back({ui::RenderImage::create({std::make_shared<const image::BgraImage>(std::move(target))}), canvas});
    scene_ = scene;
    canvas_ = canvas;
    return images_;
}

}  // namespace brivanta::canvas
