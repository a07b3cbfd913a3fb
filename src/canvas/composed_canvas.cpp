#include "canvas/composed_canvas.hpp"

#include <algorithm>

#include "render/scene_paint.hpp"

namespace brivanta::canvas {

namespace {

bool is_opaque(const image::BgraImage& image) {
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255) return false;
    return true;
}

// The rendered pixels as the painter wants them. An opaque composition (a desktop under the
// annotations) is taken as it is and marked opaque, so the painter copies it without a blend;
// anything else is premultiplied once here rather than by the painter at every frame.
QImage premultiplied(image::BgraImage rendered) {
    const auto owned = std::make_shared<image::BgraImage>(std::move(rendered));
    const bool opaque = is_opaque(*owned);
    QImage view(owned->pixels.data(), static_cast<int>(owned->width), static_cast<int>(owned->height),
                static_cast<qsizetype>(owned->width) * 4,
                opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32,
                [](void* keep) { delete static_cast<std::shared_ptr<image::BgraImage>*>(keep); },
                new std::shared_ptr<image::BgraImage>(owned));
    if (!opaque) return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return view;
}

}  // namespace

const QImage& ComposedCanvas::refresh(const render::SharedScene& scene, const render::SceneSource& source,
                                      const image::PixelRect& canvas) {
    if (!scene || scene->layers.empty()) {
        scene_.reset();
        image_ = {};
        return image_;
    }
    const bool same = scene_ && canvas_ == canvas && render::scene_layers_equal(scene_->layers, scene->layers) &&
                      render::scene_sources_equal(source_, source) && scene_->failures.empty() == scene->failures.empty();
    scene_ = scene;
    if (same) return image_;
    source_ = source;
    canvas_ = canvas;
    image_ = {};
    if (!scene->failures.empty() || !core::fits_within(canvas, source.canvas.width, source.canvas.height)) return image_;
    if (auto rendered = render::render_region_direct(*scene, source, canvas)) image_ = premultiplied(std::move(*rendered));
    return image_;
}

}  // namespace brivanta::canvas
