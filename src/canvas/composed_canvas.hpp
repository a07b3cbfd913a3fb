#pragma once

#include <QImage>

#include "render/scene.hpp"

// The whole canvas with a scene's annotations composed over its source, kept as one image that the
// window draws the selected part of. What the composition shows depends on the scene's layers and
// the source alone, so it is keyed on those (as the region cache keys its tiles), not on the
// scene's identity: a scene rebuilt with the very same layers, as every area move or tool switch
// rebuilds it, renders nothing again.
namespace brivanta::canvas {

class ComposedCanvas {
public:
    // The composition for this scene over `source`'s `canvas` for the window's painter: without
    // an alpha channel when every pixel is opaque, else premultiplied; a null image while the scene has no layers, has failures or cannot be rendered
    // (the window then shows the frozen source alone).
    const QImage& refresh(const render::SharedScene& scene, const render::SceneSource& source,
                          const image::PixelRect& canvas);

private:
    render::SharedScene scene_;
    render::SceneSource source_;
    image::PixelRect canvas_{};
    QImage image_;
};

}  // namespace brivanta::canvas
