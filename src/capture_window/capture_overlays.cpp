/*
 * Gathers what the overlay layers need for one frame from the capture view, the window's
 * OverlayFrame and the finish preview kept between frames. render() first fills the canvas input,
 * then refreshes the preview from that input's selection and finish style, and only then adds the
 * preview and draws, so the preview belongs to the area drawn with it. A failed refresh is
 * reported through the view's status line.
 */
#include "capture_window/capture_overlays.hpp"

#include <QTransform>

#include <variant>

#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/object_geometry.hpp"
#include "canvas/editor_overlay_input.hpp"
#include "canvas/editor_queries.hpp"
#include "canvas/text_result/text_edit_overlay.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/finish_operations.hpp"
#include "capture_view/selection_radius_drag.hpp"
#include "capture_window/editor_checks.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_window {

namespace {

using capture_view::CaptureView;

// Needs an open text edit, since text_edit is dereferenced untested; editing_overlay_input checks
// for one before it calls. The object comes from the editor, while selection, caret and focus come
// from the window's text input.
std::shared_ptr<const canvas::TextEditOverlay> text_caret_overlay(const CaptureView& view, const TextCaretFrame& text) {
    const auto& object = view.editing.editor().text_edit->object;
    const auto box = annotation::annotation_bounds(object);
    auto overlay = std::make_shared<canvas::TextEditOverlay>();
    overlay->object = object;
    // Layout pixels per logical pixel, as the pointer's caret placement lays the text out.
    overlay->geometry_scale = view.session.scale_factor();
    overlay->selection_start = text.selection_start;
    overlay->selection_end = text.selection_end;
    overlay->caret = text.caret;
    overlay->origin = {box.x, box.y};
    overlay->scale_factor = view.session.scale_factor();
    overlay->transform = canvas::text_object_turn(object);
    overlay->focused = text.focused;
    return overlay;
}

}  // namespace

settings::SelectionFinishStyle previewed_finish_style(const CaptureView& view) {
    FinishPreviewState preview;
    preview.current_preset = view.output.finish_preset();
    preview.current_style = view.output.finish_style();
    // The hovered preset and its style are set together or not at all, so a hover that yields no
    // look leaves the current preset and style to decide.
    if (const auto look = capture_view::finish_preset_preview_look(view)) {
        preview.hovered_preset = view.finish_preview.hovered();
        preview.hovered_style = *look;
    }
    return finish_preset_preview_style(preview, view.editing.editor());
}

canvas::EditingOverlayInput editing_overlay_input(const CaptureView& view, const OverlayFrame& frame) {
    const auto& editor = view.editing.editor();
    const float tolerance = capture_view::capture_hit_tolerance(view);
    canvas::EditingOverlayInput in =
        canvas::editor_overlay_input(editor, canvas::image_pixels_per_logical(view.session.scale_factor(), {}), tolerance);
    if (editor.text_edit) {
        in.text_caret = text_caret_overlay(view, frame.text);
        in.on_caret_box = frame.text.on_caret_box;
    }
    // The pointer in canvas pixels, unlike pointer_logical in capture_overlay_input, which is the
    // window's own logical position.
    in.pointer = {static_cast<float>(view.pointer.position().x), static_cast<float>(view.pointer.position().y)};
    in.palette = canvas::canvas_palette(view.switches.light_appearance());
    return in;
}

canvas::CaptureCanvasInput capture_overlay_input(const CaptureView& view, const OverlayFrame& frame) {
    const auto& editor = view.editing.editor();
    canvas::CaptureCanvasInput in;
    in.scale_factor = view.session.scale_factor();
    in.window_size = frame.window_size;
    in.canvas_width = capture_view::canvas_width(view);
    in.canvas_height = capture_view::canvas_height(view);
    in.light_theme = view.switches.light_appearance();
    in.desktop_origin_x = view.frozen.desktop_origin().x;
    in.desktop_origin_y = view.frozen.desktop_origin().y;
    in.selection = capture_view::selection_rect(view);
    // Either a pressed pointer or an area drag in the editor counts as adjusting; refresh_finish
    // passes this on with its request.
    in.selection_adjusting =
        view.pointer_press.active() || std::holds_alternative<annotation::AreaDragGesture>(editor.gesture);
    in.finish_style = previewed_finish_style(view);
    in.crop_tool = editor.tool == annotation::Tool::Crop;
    const auto& drag = view.selection.radius_drag();
    // A running drag keeps the handles even where they would not be allowed otherwise, so its move
    // and release callbacks stay attached until it ends. Without a drag the corner is none.
    if (drag || capture_view::selection_radius_handles_allowed(view)) {
        in.radius_handles = canvas::RadiusHandles{
            drag ? std::optional(drag->corner) : std::nullopt,
            frame.on_radius_handle_down,
            frame.on_radius_drag_move,
            frame.on_radius_drag_up,
        };
    }
    in.pointer_logical = frame.pointer;
    if (in.selection) {
        if (auto path = annotation::editor_lasso_outline(editor)) in.lasso_path = std::move(*path);
        // The editor's own lasso result comes first; without one the mask already stored in the
        // document is shown.
        in.lasso_mask = editor.lasso_result ? editor.lasso_result : editor.document.crop_mask;
        in.lasso_drawing = std::holds_alternative<annotation::LassoGesture>(editor.gesture);
    }
    in.guides = view.switches.guides_shown();
    in.pointer_image = {static_cast<float>(view.pointer.position().x), static_cast<float>(view.pointer.position().y)};
    // A hovered target is passed on only while no area exists, so the two are not shown together.
    if (!in.selection && view.selection.hover_frame()) in.hover = canvas::HoverTarget{view.selection.hover_frame()->label, view.selection.hover_frame()->rect};
    in.editing = editing_overlay_input(view, frame);
    return in;
}

void CaptureOverlays::refresh_finish(CaptureView& view, const canvas::CaptureCanvasInput& input) {
    // Without an area or a style there is nothing to preview. Clearing failed_ as well lets the
    // same key be tried again once both are back.
    if (!input.selection || !input.finish_style) {
        finish_.reset();
        failed_.reset();
        return;
    }
    canvas::FinishPreviewRequest request;
    // The key also decides when a failed rebuild is retried, so anything new that changes the
    // finished pixels has to be added to it; otherwise a change in that alone would not lead to
    // another try.
    request.key = {*input.finish_style, *input.selection, view.editing.editor().document.change_stamp, view.frozen.source_stamp(),
                   view.frozen.include_cursor()};
    // A rebuild that failed is not tried again, nor its message shown again, until the key moves.
    if (failed_ == request.key) return;
    request.adjusting = input.selection_adjusting;
    request.scene = capture_view::current_capture_scene(view);
    const auto source = capture_view::capture_scene_source(view);
    // The request holds only a pointer, so source must stay a named local that lives until the
    // refresh has returned.
    request.source = &source;
    if (auto refreshed = canvas::refresh_finish_preview(finish_, request); !refreshed) {
        failed_ = request.key;
        capture_view::set_status(view, refreshed.error().message());
        return;
    }
    // A success forgets the earlier failure: if key A failed and key B then worked, going back to
    // A tries it again.
    failed_.reset();
}

ui::Element CaptureOverlays::render(CaptureView& view, const OverlayFrame& frame) {
    auto input = capture_overlay_input(view, frame);
    refresh_finish(view, input);
    // Copied and not moved, because the next frame's refresh starts from finish_.
    input.finish_preview = finish_;
    return canvas::render_capture_overlays(input);
}

}  // namespace brivanta::capture_window
