#include "canvas/composed_canvas.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "render/layer_reach.hpp"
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
    change_.reset();
    if (!scene || scene->layers.empty()) {
        if (scene_ || !image_.isNull()) change_ = canvas;
        scene_.reset();
        band_.reset();
        composed_.reset();
        image_ = {};
        opaque_.reset();
        return image_;
    }
    const bool same_ground = scene_ && canvas_ == canvas && render::scene_sources_equal(source_, source);
    const bool same = same_ground && render::scene_layers_equal(scene_->layers, scene->layers) &&
                      scene_->failures.empty() == scene->failures.empty();
    // The layers the band may keep: those the last scene shares with this one from the bottom.
    const std::size_t kept = same_ground ? shared_bottom(scene_->layers, scene->layers) : 0;
    // The layers the last composition holds over the band, while it is valid.
    std::vector<render::SceneLayer> previous_top;
    if (same_ground && composed_ && band_layers_ == kept)
        previous_top.assign(scene_->layers.begin() + static_cast<std::ptrdiff_t>(kept), scene_->layers.end());
    const bool in_place = same_ground && composed_ && band_ && band_layers_ == kept;
    scene_ = scene;
    if (same) return image_;
    change_ = canvas;
    ++compositions_;
    source_ = source;
    canvas_ = canvas;
    image_ = {};
    opaque_.reset();
    if (!scene->failures.empty() || !core::fits_within(canvas, source.canvas.width, source.canvas.height)) {
        band_.reset();
        composed_.reset();
        return image_;
    }
    // Only this object may still hold the composition (the window's image of it went above).
    if (in_place && composed_.use_count() == 1) {
        const auto repainted_opaque = repaint_top(*scene, previous_top);
        if (!repainted_opaque) return image_;
        // Outside the repainted part the composition is what it was.
        const bool opaque = *repainted_opaque && (opaque_composition_ || is_opaque(*composed_));
        opaque_composition_ = opaque;
        image_ = premultiplied(composed_, opaque);
        if (opaque) opaque_ = composed_;
        return image_;
    }
    if (!band_ || !same_ground || band_layers_ > kept) {
        band_ = render::compose_tile_canvas(source.tile_set(), canvas);
        band_layers_ = 0;
    }
    // The shared layers not yet in the band join it; the ones above are painted over a copy.
    auto grown = render::paint_scene_layers(*scene, band_layers_, kept, *band_, canvas);
    band_layers_ = kept;
    // A composition still held elsewhere stays as it is; a free one takes the band's pixels in
    // its own memory.
    if (composed_ && composed_.use_count() == 1)
        *composed_ = *band_;
    else
        composed_ = std::make_shared<image::BgraImage>(*band_);
    if (grown) grown = render::paint_scene_layers(*scene, kept, scene->layers.size(), *composed_, canvas);
    if (!grown) {
        band_.reset();
        composed_.reset();
        return image_;
    }
    const bool opaque = is_opaque(*composed_);
    opaque_composition_ = opaque;
    image_ = premultiplied(composed_, opaque);
    if (opaque) opaque_ = composed_;
    return image_;
}

// Where an old or a new top layer that differs from its counterpart at the same place in the
// other list reaches, the band's pixels with every new top layer painted over them replace the
// composition's. Elsewhere both lists paint the same layers the same way (the differing ones do
// not touch those pixels, and each layer's paint reads only the pixel it writes, its effects
// being sampled when the scene is built), so the composition is already the new one there: an
// object dragged under others repaints where it was and is, not where the layers above it lie.
// Whether the repainted pixels are all opaque; none when painting fails (the composition is then
// dropped).
std::optional<bool> ComposedCanvas::repaint_top(const render::Scene& scene, const std::vector<render::SceneLayer>& previous) {
    std::optional<image::PixelRect> damage;
    const auto add = [&](const render::SceneLayer& layer) {
        const auto reach = render::scene_layer_reach(layer, canvas_);
        if (reach) damage = damage ? render::unite_pixel_rects(*damage, *reach) : reach;
    };
    const std::size_t now = scene.layers.size() - band_layers_;
    for (std::size_t i = 0; i < std::max(previous.size(), now); ++i) {
        const auto* before = i < previous.size() ? &previous[i] : nullptr;
        const auto* after = i < now ? &scene.layers[band_layers_ + i] : nullptr;
        if (before && after && render::scene_layer_equals(*before, *after)) continue;
        if (before) add(*before);
        if (after) add(*after);
    }
    change_ = damage;
    if (!damage) return true;
    auto patch = render::copy_canvas_region(*band_, canvas_, *damage);
    if (!render::paint_scene_layers(scene, band_layers_, scene.layers.size(), patch, *damage)) {
        band_.reset();
        composed_.reset();
        return std::nullopt;
    }
    const std::size_t row = std::size_t{damage->width} * 4;
    for (std::uint32_t y = 0; y < damage->height; ++y)
        std::memcpy(composed_->pixels.data() +
                        ((std::size_t{damage->y - canvas_.y} + y) * canvas_.width + (damage->x - canvas_.x)) * 4,
                    patch.pixels.data() + std::size_t{y} * row, row);
    return is_opaque(patch);
}

}  // namespace brivanta::canvas
