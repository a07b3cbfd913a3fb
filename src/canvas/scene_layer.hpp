#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "canvas/capture_canvas.hpp"
#include "core/error.hpp"
#include "render/layer_bands.hpp"
#include "render/scene.hpp"

namespace brivanta::canvas {

// Puts a scene's annotations on screen. There is no GPU here: the layers are painted on the CPU
// with the painter exports use, into transparent images of the canvas. The layer list is split by
// the band planner: the bottom and top bands are painted once and kept (their "recordings"), the
// live middle is painted anew, so dragging one annotation repaints only that annotation. Nothing
// is painted while the shared scene stays the same.
class SceneLayerPainter {
public:
    // The images for this scene over a canvas of this size, bottom to top; empty without layers.
    core::Result<std::vector<PlacedImage>> refresh(const render::SharedScene& scene, std::uint32_t canvas_width,
                                                   std::uint32_t canvas_height);
    // Band caching off: every layer is painted live on every scene change.
    void set_band_caching(bool on) { bands_.disabled = !on; }

private:
    struct Recording {
        std::uint64_t owner = 0;
        ui::RenderImage image;
    };
    core::Result<ui::RenderImage> paint(const render::Scene& scene, std::size_t first, std::size_t end,
                                        const Recording* under) const;
    core::Result<void> apply(const render::BandStep& step, const render::Scene& scene, std::optional<Recording>& slot);

    render::SharedScene scene_;
    image::PixelRect canvas_;
    std::vector<PlacedImage> images_;
    render::LayerBandState bands_;
    std::optional<Recording> bottom_;
    std::optional<Recording> top_;
};

}  // namespace brivanta::canvas
