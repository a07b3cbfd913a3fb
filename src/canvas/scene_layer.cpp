/*
 * Keeps a scene's painted images in step with the scene by repainting as few layers as the band
 * plan allows. A refresh describes each layer to the planner, applies the bottom and top steps to
 * their recordings, paints the live range, and stacks the three in that order. The scene is
 * remembered only once all of this has succeeded.
 */
#include "canvas/scene_layer.hpp"

#include <memory>

#include "render/raster.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::canvas {

namespace {

std::optional<std::uint64_t> owner_of(const auto& recording) {
    return recording ? std::optional(recording->owner) : std::nullopt;
}

}  // namespace

core::Result<ui::RenderImage> SceneLayerPainter::paint(const render::Scene& scene, std::size_t first, std::size_t end,
                                                       const Recording* under) const {
    // Starts from a copy of the recorded frame, so the recording and images already handed out
    // stay unchanged.
    image::BgraImage target = under ? *under->image.frame(0) : render::new_bgra_image(canvas_);
    BRIVANTA_TRY_VOID(render::paint_scene_layers(scene, first, end, target, canvas_));
    return ui::RenderImage::create({std::make_shared<const image::BgraImage>(std::move(target))});
}

core::Result<void> SceneLayerPainter::apply(const render::BandStep& step, const render::Scene& scene,
                                            std::optional<Recording>& slot) {
    using Kind = render::BandStep::Kind;
    if (step.kind == Kind::none) slot.reset();
    // Only a record step paints; a none step has just dropped the slot, and other kinds keep it as
    // it is.
    if (step.kind != Kind::record) return core::ok();
    // An extension paints the new layers over a copy of the band it grows.
    const bool extends = step.extends_owner && slot && slot->owner == *step.extends_owner;
    // With extends_length 3 and end 5 only layers 3 and 4 are painted on the copy. If the slot no
    // longer holds the expected owner, painting restarts from step.first on a blank image. A
    // failed paint returns before the slot is replaced.
    BRIVANTA_TRY(auto image, paint(scene, extends ? step.extends_length : step.first, step.end, extends ? &*slot : nullptr));
    slot = Recording{step.generation, std::move(image)};
    return core::ok();
}

core::Result<std::vector<PlacedImage>> SceneLayerPainter::refresh(const render::SharedScene& scene,
                                                                  std::uint32_t canvas_width,
                                                                  std::uint32_t canvas_height) {
    const image::PixelRect canvas{0, 0, canvas_width, canvas_height};
    if (scene == scene_ && canvas == canvas_) return images_;
    // Forgotten up front, so that after a failure the next call with the same scene paints again
    // instead of returning cached images.
    scene_.reset();
    images_.clear();
    canvas_ = canvas;
    if (!scene || scene->layers.empty() || canvas_width == 0 || canvas_height == 0) {
        bottom_.reset();
        top_.reset();
        scene_ = scene;
        return images_;
    }
    if (const auto failure = scene->first_failure())
        return std::unexpected(core::Error::internal(*failure));

    std::vector<render::LayerPaintRecord> records;
    records.reserve(scene->layers.size());
    for (const auto& layer : scene->layers) records.push_back(render::new_layer_paint_record(std::nullopt, layer));
    const render::BandViewKey key{0, 0, 1, canvas_width, canvas_height};
    // The owners tell the planner which recordings really exist, including none after they were
    // dropped.
    const auto plan = render::plan_layer_bands(bands_, std::move(records), key, owner_of(bottom_), owner_of(top_));

    BRIVANTA_TRY_VOID(apply(plan.bottom, *scene, bottom_));
    BRIVANTA_TRY_VOID(apply(plan.top, *scene, top_));
    // Bottom, live, top is the layers' own stacking order; another order would put annotations
    // over the wrong ones.
    if (bottom_) images_.push_back({bottom_->image, canvas});
    if (plan.live_first < plan.live_end) {
        BRIVANTA_TRY(auto live, paint(*scene, plan.live_first, plan.live_end, nullptr));
        images_.push_back({std::move(live), canvas});
    }
    if (top_) images_.push_back({top_->image, canvas});
    scene_ = scene;
    return images_;
}

}  // namespace brivanta::canvas
