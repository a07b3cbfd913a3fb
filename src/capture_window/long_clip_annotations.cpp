/*
 * Turns the editor's document into pixels over one long image and routes typing into its open text
 * edit. scene() caches the built scene under the editor's change counter and the document's stamp;
 * marks() renders the visible part from it, and the two job makers take that scene on the calling
 * thread and paint it in the function they return. complete_local_fill() may replace the scene and
 * clear its key, which forces a new build. Key handling and the input method share one text input
 * object, which sync_text() resets when an edit opens.
 */
#include "capture_window/long_clip_annotations.hpp"

#include <tuple>
#include <utility>
#include <vector>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/render_list.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "capture_view/editor_output_readiness.hpp"
#include "render/layer_reach.hpp"
#include "render/projected_scene.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::capture_window {
namespace {

// The three callbacks hold the editor by reference and look up the open edit at each call, so the
// editor must outlive the text input that owns them.
text_input::TextEditTarget edit_target(annotation::AnnotationEditor& editor) {
    text_input::TextEditTarget target;
    target.text = [&editor]() -> std::optional<std::string> {
        if (!editor.text_edit) return std::nullopt;
        return editor.text_edit->object.text;
    };
    target.replace = [&editor](std::size_t start, std::size_t end, std::string_view text) {
        annotation::editor_replace_edit_range(editor, start, end, text);
    };
    target.finish = [&editor] { annotation::editor_commit_text_edit(editor); };
    return target;
}

}  // namespace

// Members are initialised in the order of their declaration: text_input_ and caret_box_ must stay
// declared before input_bridge_, which receives both. `source` must not be null, since its size
// becomes the canvas.
LongClipAnnotations::LongClipAnnotations(std::shared_ptr<const image::BgraImage> source, annotation::AnnotationEditor& editor)
    : source_(std::move(source)),
      editor_(editor),
      text_input_(std::make_shared<text_input::AnnotationTextInput>(edit_target(editor))),
      input_bridge_(std::make_shared<text_input::AnnotationInputBridge>(text_input_, caret_box_, std::function<void(bool)>{})) {
    const image::PixelRect canvas{0, 0, source_->width, source_->height};
    scene_source_.images.push_back({source_, canvas});
    scene_source_.canvas = canvas;
}

const render::SharedScene& LongClipAnnotations::scene() {
    const std::pair key{editor_.change_counter, editor_.document.change_stamp};
    if (scene_key_ != key) {
        const std::vector<annotation::AnnotationObject> objects = annotation::editor_render_objects(editor_);
        scene_ = render::build_scene(scene_, objects, scene_source_);
        scene_key_ = key;
    }
    return scene_;
}

core::Result<const std::optional<LongClipMarks>*> LongClipAnnotations::marks(const image::PixelRect& visible) {
    const render::SharedScene& built = scene();
    // scene() has to run first: it leaves scene_key_ set, so the dereference here is valid.
    const std::pair key{*scene_key_, visible};
    if (marks_key_ == key) return &marks_;
    // The key is stored before drawing, so an empty result is cached too and a part without marks
    // costs no second pass.
    marks_key_ = key;
    marks_.reset();
    // Only what the layers may change is drawn again; the tiles show the rest.
    std::optional<image::PixelRect> reach;
    for (const render::SceneLayer& layer : built->layers) {
        const auto one = render::scene_layer_reach(layer, scene_source_.canvas);
        if (!one) continue;
        reach = reach ? render::unite_pixel_rects(*reach, *one) : *one;
    }
    // With a reach of rows 100 to 400 and rows 300 to 900 visible, only rows 300 to 400 are
    // rendered.
    const auto shown = reach ? core::intersect(*reach, visible) : std::nullopt;
    if (!shown) return &marks_;
    BRIVANTA_TRY(image::BgraImage drawn, render::render_scene_region(*built, scene_source_, *shown));
    marks_ = LongClipMarks{*shown, ui::RenderImage::from_image(std::move(drawn))};
    return &marks_;
}

core::Result<void> LongClipAnnotations::complete_local_fill() {
    BRIVANTA_TRY(auto filled, capture_view::complete_editor_local_fill(editor_, scene_source_, scene()));
    if (filled) {
        scene_ = std::move(*filled);
        // Without a key, the next scene() builds again even if the editor's counters have not
        // moved, and hands the filled scene to that build as the previous one.
        scene_key_.reset();
    }
    return core::ok();
}

std::function<core::Result<image::BgraImage>()> LongClipAnnotations::annotated_image_job() {
    const std::vector<annotation::AnnotationObject> committed = annotation::editor_render_objects(editor_);
    render::SharedScene built = committed.empty() ? nullptr : scene();
    // The job captures shared pointers and neither `this` nor the editor, so later edits cannot
    // swap the scene it paints. The source is shared and const, hence the copy before painting.
    return [source = source_, built = std::move(built)]() -> core::Result<image::BgraImage> {
        image::BgraImage image = *source;
        if (built) BRIVANTA_TRY_VOID(render::paint_scene_into_image(*built, image, {0, 0, image.width, image.height}));
        return image;
    };
}

std::function<core::Result<image::BgraImage>()> LongClipAnnotations::marked_map_job(std::shared_ptr<const image::BgraImage> plain) {
    // Recorded when the job is made, not when it ends: an edit made while the job runs turns
    // map_stale() true again.
    map_key_ = std::pair{editor_.change_counter, editor_.document.change_stamp};
    const std::vector<annotation::AnnotationObject> committed = annotation::editor_render_objects(editor_);
    render::SharedScene built = committed.empty() ? nullptr : scene();
    return [plain = std::move(plain), built = std::move(built), source = scene_source_]() -> core::Result<image::BgraImage> {
        image::BgraImage map = *plain;
        if (!built || map.width == 0 || map.height == 0) return map;
        const image::PixelRect& canvas = source.canvas;
        // Each axis has its own factor, so a map size rounded differently in width and height
        // still covers the whole canvas. A 1000 × 20000 canvas on a 100 × 2000 map gives 0.1 for
        // both.
        const render::OutputProjection projection{canvas, 0, 0, map.width, map.height,
                                                  static_cast<float>(map.width) / static_cast<float>(canvas.width),
                                                  static_cast<float>(map.height) / static_cast<float>(canvas.height)};
        BRIVANTA_TRY_VOID(render::render_projected_scene(*built, map, source, projection));
        return map;
    };
}

std::shared_ptr<ui::TextInputHandler> LongClipAnnotations::input_handler() {
    // Syncing first resets a newly opened edit before the input method can reach it.
    sync_text();
    return editor_.text_edit ? input_bridge_ : nullptr;
}

std::optional<canvas::TextEditOverlay> LongClipAnnotations::text_overlay(float scale) const {
    if (!editor_.text_edit) return std::nullopt;
    const annotation::AnnotationObject& object = editor_.text_edit->object;
    const auto box = annotation::annotation_bounds(object);
    canvas::TextEditOverlay overlay;
    overlay.object = object;
    overlay.geometry_scale = scale;
    std::tie(overlay.selection_start, overlay.selection_end) = text_input_->selection();
    // The selection's ends are in ascending order, so the direction decides the caret: 2 to 5
    // selected backwards puts it at 2.
    overlay.caret = text_input_->reversed() ? overlay.selection_start : overlay.selection_end;
    overlay.origin = {box.x, box.y};
    overlay.scale_factor = scale;
    overlay.transform = canvas::text_object_turn(object);
    overlay.focused = true;
    return overlay;
}

void LongClipAnnotations::sync_text() {
    const bool open = editor_.text_edit.has_value();
    // A newly opened edit starts with its whole text selected.
    if (open && !text_open_) text_input_->reset_text_input_composition();
    text_open_ = open;
}

bool LongClipAnnotations::text_key(const ui::KeyDownEvent& key) {
    sync_text();
    if (!text_open_) return false;
    const bool taken = text_input_->key_or_typed_text(key);
    // The key may have finished the edit. Reading the state again lets the next opened edit count
    // as new and get its reset.
    text_open_ = editor_.text_edit.has_value();
    return taken;
}

}  // namespace brivanta::capture_window
