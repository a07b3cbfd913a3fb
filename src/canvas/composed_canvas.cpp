#include "canvas/composed_canvas.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/raster.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::canvas {

namespace {

// Every pixel's alpha byte is 255: the pixels ANDed together as words (B, G, R, A in memory, so
// the alpha is the high byte on the little-endian machines Qt's formats here assume), which runs
// through a canvas at memory speed where a byte-by-byte test with an early exit does not.
bool is_opaque(const image::BgraImage& image) {
    std::uint32_t all = 0xFFFFFFFFu;
    const std::uint8_t* p = image.pixels.data();
    for (std::size_t i = 0; i + 4 <= image.pixels.size(); i += 4) {
        std::uint32_t word;
        std::memcpy(&word, p + i, 4);
        all &= word;
    }
    return (all >> 24) == 0xFFu;
}

// The rendered pixels as the painter wants them. An opaque composition (a desktop under the
// annotations) is taken as it is and marked opaque, so the painter copies it without a blend;
// anything else is premultiplied once here rather than by the painter at every frame.
QImage premultiplied(const std::shared_ptr<const image::BgraImage>& owned, bool opaque) {
    QImage view(owned->pixels.data(), static_cast<int>(owned->width), static_cast<int>(owned->height),
                static_cast<qsizetype>(owned->width) * 4,
                opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32,
                [](void* keep) { delete static_cast<std::shared_ptr<const image::BgraImage>*>(keep); },
                new std::shared_ptr<const image::BgraImage>(owned));
    if (!opaque) return view.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return view;
}

// How many layers the two lists share from the bottom.
std::size_t shared_bottom(const std::vector<render::SceneLayer>& a, const std::vector<render::SceneLayer>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    while (i < n && render::scene_layer_equals(a[i], b[i])) ++i;
    return i;
}

}  // namespace

const QImage& ComposedCanvas::refresh(const render::SharedScene& scene, const render::SceneSource& source,
                                      const image::PixelRect& canvas) {
    if (!scene || scene->layers.empty()) {
        scene_.reset();
        band_.reset();
        image_ = {};
        opaque_.reset();
        return image_;
    }
    const bool same_ground = scene_ && canvas_ == canvas && render::scene_sources_equal(source_, source);
    const bool same = same_ground && render::scene_layers_equal(scene_->layers, scene->layers) &&
                      scene_->failures.empty() == scene->failures.empty();
    // The layers the band may keep: those the last scene shares with this one from the bottom.
    const std::size_t kept = same_ground ? shared_bottom(scene_->layers, scene->layers) : 0;
    scene_ = scene;
    if (same) return image_;
    source_ = source;
    canvas_ = canvas;
    image_ = {};
    opaque_.reset();
    if (!scene->failures.empty() || !core::fits_within(canvas, source.canvas.width, source.canvas.height)) {
        band_.reset();
        return image_;
    }
    if (!band_ || !same_ground || band_layers_ > kept) {
        band_ = render::compose_tile_canvas(source.tile_set(), canvas);
        band_layers_ = 0;
    }
    // The shared layers not yet in the band join it; the ones above are painted over a copy.
    auto grown = render::paint_scene_layers(*scene, band_layers_, kept, *band_, canvas);
    band_layers_ = kept;
    image::BgraImage composed = *band_;
    if (grown) grown = render::paint_scene_layers(*scene, kept, scene->layers.size(), composed, canvas);
    if (!grown) {
        band_.reset();
        return image_;
    }
    auto owned = std::make_shared<const image::BgraImage>(std::move(composed));
    const bool opaque = is_opaque(*owned);
    image_ = premultiplied(owned, opaque);
    if (opaque) opaque_ = std::move(owned);
    return image_;
}

}  // namespace brivanta::canvas
