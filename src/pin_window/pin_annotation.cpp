/*
 * Keeps a drawing layer over a pin's picture and turns pointer input into annotation objects.
 * Press, move and release feed the layer's editor, and each ends by rendering the objects into the
 * layer's frame and refreshing the window. Before the drawing is used elsewhere, open gestures,
 * text edits and fills are committed. Flattening then swaps the pin's content for the rendered
 * frame and leaves a snapshot behind, which the history walk can reach through a small host
 * adapter over the view.
 */
#include "pin_window/pin_annotation.hpp"

#include <algorithm>
#include <cmath>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/editor/render_list.hpp"
#include "capture_view/editor_output_readiness.hpp"
#include "pin_window/chrome/pin_annotation_history.hpp"
#include "pin_window/pin_bounds.hpp"
#include "pin_window/pin_finish_frame.hpp"
#include "pin_window/pin_sizing.hpp"
#include "pin_window/pin_view.hpp"
#include "pin_window/pin_view_utility.hpp"
#include "render/scene_build.hpp"
#include "render/scene_paint.hpp"

namespace brivanta::pin_window {
namespace {

using core::Error;

// Six view points in image pixels, as the editor expects its pick tolerance.
float pick_tolerance(const PinView& view, const ui::Window& window) {
    // Mapping two points and taking the difference cancels any offset of the picture in the view.
    // If they map to x 40 and 43, the tolerance is 3; if they map to 40 and 40.5, the lower bound
    // makes it 1, so a strongly enlarged pin still has a usable pick radius.
    const ImagePoint origin = pin_view_point_to_image(view, {0, 0}, window);
    const ImagePoint six = pin_view_point_to_image(view, {6, 0}, window);
    return static_cast<float>(std::max(std::abs(six.x - origin.x), 1.0));
}

// A point of the pin image on the layer's canvas, where the shown part may start inside it.
annotation::Point image_point(const PinView& view, const ui::Window& window, ui::Point at) {
    // With a visible part starting at x 200, image x 15 becomes canvas x 215. The layer is
    // dereferenced unchecked, so callers must have made sure of it first.
    const ImagePoint p = pin_view_point_to_image(view, at, window);
    const image::PixelRect& visible = view.annotations().layer()->visible;
    return {static_cast<float>(p.x + visible.x), static_cast<float>(p.y + visible.y)};
}

// A layer with `source` as its canvas, showing and drawing in `visible`.
std::shared_ptr<PinAnnotationLayer> layer_over(render::SceneSource source, const image::PixelRect& visible) {
    auto layer = std::make_shared<PinAnnotationLayer>();
    // Copied out before `source` is moved into the layer, because the editor below still needs the
    // canvas size.
    const image::PixelRect canvas = source.canvas;
    layer->source = std::move(source);
    layer->visible = visible;
    layer->editor = annotation::new_annotation_editor(
        {static_cast<std::int32_t>(canvas.x), static_cast<std::int32_t>(canvas.y), canvas.width, canvas.height},
        annotation::EditorRect{static_cast<std::int32_t>(visible.x), static_cast<std::int32_t>(visible.y),
                               visible.width, visible.height});
    annotation::editor_set_tool(layer->editor, annotation::Tool::Pen);
    layer->scene = render::new_empty_scene();
    return layer;
}

std::shared_ptr<PinAnnotationLayer> new_layer(const std::shared_ptr<const image::BgraImage>& frame) {
    const image::PixelRect canvas{0, 0, frame->width, frame->height};
    render::SceneSource source;
    source.images.push_back({frame, canvas});
    source.canvas = canvas;
    // The whole image is the area the tools draw in.
    return layer_over(std::move(source), canvas);
}

// The layer's objects drawn over its content into `frame`.
core::Result<void> render_layer(PinAnnotationLayer& layer) {
    // Without objects the frame is dropped rather than rendered, so an old drawing doesn't stay on
    // show after its last object is undone. If rendering fails, the previous frame stays in place,
    // though `scene` has already been replaced.
    const std::vector<annotation::AnnotationObject> objects = annotation::editor_render_objects(layer.editor);
    if (objects.empty()) {
        layer.frame.reset();
        return core::ok();
    }
    layer.scene = render::build_scene(layer.scene, objects, layer.source);
    BRIVANTA_TRY(auto drawn, render::render_scene_region(*layer.scene, layer.source, layer.visible));
    layer.frame = std::make_shared<const image::BgraImage>(std::move(drawn));
    return core::ok();
}

// Draws the layer's objects over its content; the pin shows the result.
void draw_layer(PinView& view, ui::Window& window) {
    // Needs an existing layer. A failed render ends here with its message in the status, without
    // telling the view of a change or refreshing the window.
    if (auto drawn = render_layer(*view.annotations().layer()); !drawn) {
        view.show_status(drawn.error().message());
        return;
    }
    view.annotation_changed();
    window.refresh();
}

bool has_annotations(const PinAnnotationLayer& layer) {
    return !annotation::editor_render_objects(layer.editor).empty();
}

// The pin as the history walk sees it.
class ViewHistoryHost final : public PinHistoryHost<PinContentSnapshot> {
public:
    // Holds plain references, so a host must not outlive the call that builds it on its stack.
    ViewHistoryHost(PinView& view, ui::Window& window) : view_(view), window_(window) {}

    bool has_annotation_view() const override { return view_.annotations().layer() != nullptr; }
    bool annotation_can_step(bool redo) const override {
        // Dereferences the layer directly; has_annotation_view must have returned true before this
        // or annotation_step is called.
        const auto& document = view_.annotations().layer()->editor.document;
        return redo ? !document.redo_stack.empty() : !document.undo_stack.empty();
    }
    void annotation_step(bool redo) override {
        auto& editor = view_.annotations().layer()->editor;
        if (redo) {
            annotation::editor_redo(editor);
        } else {
            annotation::editor_undo(editor);
        }
        draw_layer(view_, window_);
    }
    bool processing_can_step(bool redo) const override { return view_.content().history().can_step(redo); }
    core::Result<void> check_finish_frame(const PinContentSnapshot& snapshot) const override {
        if (!snapshot.base || !snapshot.current) return Error::internal("贴图内容快照缺少图像");
        // The computed size is thrown away: only whether a finished frame can be sized for the
        // snapshot's image matters here, and a failure is passed on before anything is restored.
        BRIVANTA_TRY_VOID(finish_frame_output_size(snapshot.current->width, snapshot.current->height,
                                                   view_.presentation().finish()));
        return core::ok();
    }
    PinContentSnapshot snapshot_content() override { return snapshot_pin_content(view_); }
    void restore_content(PinContentSnapshot snapshot) override { restore_pin_content(view_, std::move(snapshot)); }
    core::Result<void> resize_to_finish_frame() override { return resize_pin_window_to_finish_frame(view_, window_); }
    float zoom() const override { return view_.zoom(); }
    void set_zoom(float zoom) override { view_.presentation().set_zoom(zoom); }
    core::Result<void> reapply_annotation_mode() override { return core::ok(); }
    void set_status(const core::BilingualText& text) override { view_.show_status(text); }
    void redraw() override {
        view_.annotation_changed();
        window_.refresh();
    }

private:
    PinView& view_;
    ui::Window& window_;
};

} // namespace

// Creates the layer when there is none and leaves an existing one untouched, with its objects and
// history. The processing check comes first, so a call during image processing is refused even if
// a layer exists.
core::Result<void> pin_enter_annotation_edit(PinView& view) {
    if (view.jobs().image_processing()) return Error::internal("贴图图像正在处理，请稍后再试");
    PinAnnotations& annotations = view.annotations();
    if (annotations.layer()) return core::ok();
    // A capture pin keeps drawing over its full capture, so the document it stores stays whole.
    if (annotations.capture_source() && annotations.capture_metadata()) {
        // Starts from an empty document. If the capture and its metadata don't match, the error
        // returns before set_layer, and the pin stays without a layer.
        BRIVANTA_TRY(auto layer,
                     pin_capture_annotation_layer(*annotations.capture_source(), *annotations.capture_metadata(), {}));
        annotations.set_layer(std::move(layer));
        return core::ok();
    }
    annotations.set_layer(new_layer(view.current_frame()));
    return core::ok();
}

void redraw_pin_annotations(PinView& view, ui::Window& window) { draw_layer(view, window); }

bool pin_annotation_edit_in_progress(const PinView& view) {
    const PinAnnotationLayer* layer = view.annotations().layer();
    // Either condition is enough: an open text edit, for example, can keep the editor from being
    // calm after the pointer gesture has ended.
    return view.mode().is<PinDrawing>() || (layer && !annotation::editor_is_calm(layer->editor));
}

core::Result<void> complete_pin_local_fill(PinView& view) {
    // Tested before the layer, so a pin being resized reports busy even when it has nothing to
    // fill.
    if (view.mode().is<PinFitting>()) return Error::busy(pin_preview_resize_text());
    if (!view.annotations().layer()) return core::ok();
    PinAnnotationLayer& layer = *view.annotations().layer();
    BRIVANTA_TRY(auto filled, capture_view::complete_editor_local_fill(layer.editor, layer.source, layer.scene));
    // An empty result means there was no new scene, and the old one stays. The redraw below runs
    // in both cases, but only while the view has a window.
    if (filled) layer.scene = std::move(*filled);
    if (auto* window = view.window()) draw_layer(view, *window);
    return core::ok();
}

core::Result<void> pin_annotation_output_ready(PinView& view) {
    if (!view.annotations().layer()) return core::ok();
    // The fill comes before the commit: if it fails, the function returns with the gesture and any
    // text edit still open, so the user can go on with them.
    BRIVANTA_TRY_VOID(complete_pin_local_fill(view));
    BRIVANTA_TRY_VOID(capture_view::commit_editor_for_output(view.annotations().layer()->editor));
    if (view.mode().end_drawing()) {
        // The pointer is released only if a drawing was really ended, so a pointer held for
        // something else is left alone.
        if (auto* window = view.window()) window->release_pointer();
    }
    // Draws again because the commit above may have added objects after the fill's own redraw.
    if (auto* window = view.window()) draw_layer(view, *window);
    return core::ok();
}

core::Result<std::shared_ptr<PinAnnotationLayer>> pin_annotation_layer_with(
    const std::shared_ptr<const image::BgraImage>& frame, annotation::AnnotationDocument document) {
    auto layer = new_layer(frame);
    layer->editor.document = std::move(document);
    // Rendered before the layer is handed out, so a caller gets either a layer whose frame matches
    // its document or an error, not something in between.
    BRIVANTA_TRY_VOID(render_layer(*layer));
    return layer;
}

core::Result<std::shared_ptr<PinAnnotationLayer>> pin_capture_annotation_layer(
    const pin::PinCaptureSource& source, const pin::CaptureSourceMetadata& metadata,
    annotation::AnnotationDocument document) {
    // Must pass before the content rectangle is used, since that rectangle only makes sense on the
    // source it was recorded for.
    if (!pin::capture_source_matches(metadata, source)) return Error::internal("贴图文档来源上下文未完整安装");
    render::SceneSource scene_source;
    for (const pin::SamplingPlane& plane : source.planes) {
        // Each plane has to hold exactly one frame, as only frame 0 goes into the scene.
        if (plane.image.frame_count() != 1) return Error::internal("贴图文档来源上下文未完整安装");
        scene_source.images.push_back({plane.image.frame(0), plane.rect});
    }
    scene_source.canvas = {0, 0, source.width, source.height};
    scene_source.background = source.fill;
    const auto& content = metadata.content;
    // The four content values are x, y, width and height. With 200, 100, 640, 480 the pin shows a
    // 640 by 480 part, and its top left corner is canvas point 200, 100.
    auto layer = layer_over(std::move(scene_source), {content[0], content[1], content[2], content[3]});
    layer->editor.document = std::move(document);
    BRIVANTA_TRY_VOID(render_layer(*layer));
    return layer;
}

// Wider than has_annotations, which asks only for objects to draw: after a single stroke is undone
// there are no entries left, but the redo stack still makes this true.
bool pin_annotation_layer_has_content(const PinAnnotationLayer& layer) {
    const auto& document = layer.editor.document;
    return !document.entries.empty() || !document.undo_stack.empty() || !document.redo_stack.empty();
}

bool pin_annotation_takes_input(const PinView& view) {
    const PinAnnotations& annotations = view.annotations();
    return annotations.mode_on() && annotations.layer() && !view.flags().locked() && annotations.shown();
}

bool pin_annotation_press(PinView& view, ui::Window& window, ui::Point at, bool shift) {
    // The order matters: the first test guarantees the layer used below, and start_drawing runs
    // only once input is allowed, so a refused press doesn't switch the pin's mode.
    if (!pin_annotation_takes_input(view) || !view.mode().start_drawing()) return false;
    annotation::AnnotationEditor& editor = view.annotations().layer()->editor;
    const annotation::Point p = image_point(view, window, at);
    const auto constrained = annotation::editor_constrain_point_exact(editor, p, shift);
    annotation::editor_pointer_down(editor, constrained, pick_tolerance(view, window), shift);
    draw_layer(view, window);
    return true;
}

bool pin_annotation_move(PinView& view, ui::Window& window, ui::Point at) {
    PinAnnotationLayer* layer = view.annotations().layer();
    // Goes by the drawing mode that the press set, so a move without an accepted press is not
    // taken.
    if (!view.mode().is<PinDrawing>() || !layer) return false;
    annotation::editor_pointer_move(layer->editor, image_point(view, window, at));
    draw_layer(view, window);
    return true;
}

bool pin_annotation_release(PinView& view, ui::Window& window, ui::Point at) {
    PinAnnotationLayer* layer = view.annotations().layer();
    if (!view.mode().is<PinDrawing>() || !layer) return false;
    // Ended before the fill and the commit, so the pin leaves drawing mode even when the fill
    // fails.
    view.mode().end_drawing();
    const annotation::Point last = image_point(view, window, at);
    if (annotation::editor_pending_local_fill(layer->editor)) {
        // A LocalFill is filled from what lies under it, up to the release point, before it ends.
        annotation::editor_pointer_move(layer->editor, last);
        // A failed fill is only reported; the pointer-up below still runs and closes the gesture
        // in the editor.
        if (auto filled = complete_pin_local_fill(view); !filled) view.show_status(filled.error().message());
    }
    annotation::editor_pointer_up(layer->editor, last);
    // A new step makes the content snapshots' redo side stale.
    view.content().snapshots().clear_redo();
    draw_layer(view, window);
    return true;
}

core::Result<void> ensure_pin_annotation_output_ready(PinView& view, ui::Window& window) {
    if (!view.annotations().layer()) return core::ok();
    auto& editor = view.annotations().layer()->editor;
    // Compared after the commits, so the layer is rendered again only if one of them changed the
    // document.
    const auto stamp = editor.document.change_stamp;
    // Unlike pin_annotation_output_ready, this doesn't compute a waiting fill but refuses, and it
    // returns before the text edit is committed.
    if (!annotation::editor_commit_gesture(editor)) {
        return core::Error::bad_input({"局部填充尚未准备完成", "Local fill isn't ready yet"});
    }
    if (editor.text_edit) annotation::editor_commit_text_edit(editor);
    if (editor.document.change_stamp != stamp) draw_layer(view, window);
    return core::ok();
}

core::Result<void> flatten_pin_annotations(PinView& view, ui::Window& window) {
    // An open text edit or a fill still being computed is part of what gets flattened.
    BRIVANTA_TRY_VOID(pin_annotation_output_ready(view));
    PinAnnotations& annotations = view.annotations();
    const PinAnnotationLayer* layer = annotations.layer();
    if (!layer || !has_annotations(*layer) || !layer->frame) {
        // Nothing drawn: the layer goes, and the adjusted image no longer is the capture's pixels.
        annotations.drop_layer();
        annotations.drop_capture();
        return core::ok();
    }
    ViewHistoryHost host(view, window);
    // Taken while layer, adjustments and content are still as they were; any later and undo would
    // return to a half-flattened pin.
    PinContentSnapshot before = host.snapshot_content();
    // Shares ownership of the frame, so the picture outlives the layer dropped below.
    std::shared_ptr<const image::BgraImage> flattened = layer->frame;
    view.content().snapshots().push_flattened(std::move(before));
    // The flattened picture becomes the new base, so adjustments count from zero with an empty
    // history.
    view.content().restore_adjustments({}, PinAdjustmentHistory{});
    annotations.drop_layer();
    // From here the pin is a plain image; the capture behind the drawing lives on in the snapshot.
    annotations.drop_capture();
    // Both images are the same picture, which fits the zero adjustments set above.
    view.set_content(flattened, flattened);
    // Comes last because the window is sized for the new content. If it fails, the error is
    // returned with the flattening already done.
    return host.resize_to_finish_frame();
}

bool step_pin_history(PinView& view, ui::Window& window, bool redo) {
    ViewHistoryHost host(view, window);
    // Only a result of `processing` gives false, which tells the caller to take the adjustment
    // step itself; every other result counts as dealt with here.
    return step_pin_annotation_history(host, view.content().snapshots(), redo) != PinHistoryStep::processing;
}

} // namespace brivanta::pin_window
