#pragma once

#include <QImage>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "image/bgra_image.hpp"
#include "render/scene.hpp"

// The whole canvas with a scene's annotations composed over its source, kept as one image that the
// window draws the selected part of. What the composition shows depends on the scene's layers and
// the source alone, so it is keyed on those (as the region cache keys its tiles), not on the
// scene's identity: a scene rebuilt with the very same layers, as every area move or tool switch
// rebuilds it, renders nothing again.
//
// A drawing step changes the scene's top layers only (the object being drawn or dragged, and the
// effects over it), so the source with the layers below them is kept as the bottom band: a new
// composition starts from a copy of it and paints the layers from the first changed one up. The
// layers are painted in order onto the opaque canvas either way, so the pixels are those of an
// export, not of layers composed apart and blended afterwards. While nobody else holds the last
// composition, a step that keeps the band repaints it in place, only where the old and the new
// top layers reach: restored from the band there, then painted.
namespace brivanta::canvas {

class ComposedCanvas {
public:
    // The composition for this scene over `source`'s `canvas` for the window's painter: without
    // an alpha channel when every pixel is opaque, else premultiplied; a null image while the scene has no layers, has failures or cannot be rendered
    // (the window then shows the frozen source alone).
    const QImage& refresh(const render::SharedScene& scene, const render::SceneSource& source,
                          const image::PixelRect& canvas);
    // The last composition's own pixels when every one is opaque (the window's image then shows
    // exactly them, not a premultiplied copy), else null.
    const std::shared_ptr<const image::BgraImage>& opaque_pixels() const { return opaque_; }
    // The canvas pixels (canvas coordinates) whose composition the last refresh may have changed:
    // none when it kept the composition, the whole canvas when it started anew or dropped it.
    const std::optional<image::PixelRect>& last_change() const { return change_; }
    // How many refreshes painted scene layers (composed anew or in place) so far.
    std::uint64_t compositions() const { return compositions_; }

private:
    render::SharedScene scene_;
    render::SceneSource source_;
    image::PixelRect canvas_{};
    QImage image_;
    std::shared_ptr<const image::BgraImage> opaque_;
    // The source with the first `band_layers_` layers of the last scene painted over it.
    std::optional<image::BgraImage> band_;
    std::size_t band_layers_ = 0;
    // The last composition: the band with the last scene's layers from `band_layers_` up.
    std::shared_ptr<image::BgraImage> composed_;
    bool opaque_composition_ = false;
    std::optional<image::PixelRect> change_;
    std::uint64_t compositions_ = 0;

    std::optional<bool> repaint_top(const render::Scene& scene, const std::vector<render::SceneLayer>& previous);
};

}  // namespace brivanta::canvas
