/*
 * Turns a right click into one step and carries it out. capture_right_press resets the view's
 * timers, reads the view into a plain RightPressFacts, lets plan_right_press choose, and runs the
 * chosen step on the view, its editor and the host. The planner sees nothing but the facts, so the
 * priority of its rules can be followed without a view.
 */
#include "capture_view/right_press.hpp"

#include <cmath>
#include <variant>

#include "annotation/editor/operations.hpp"
#include "annotation/object_geometry.hpp"
#include "area_selection/area.hpp"
#include "capture_view/capture_dispatcher.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_pointer.hpp"
#include "capture_view/hover_target.hpp"

namespace brivanta::capture_view {
namespace {

using annotation::Tool;

// The editor's context action at the pointer: cancel without an area, reselect outside it (or with
// the selection or edit tool), none inside it with a drawing tool.
RightPressStep context_action(const RightPressFacts& f) {
    if (!f.has_area) return RightPressStep::cancel;
    if (!f.area_inside_canvas || !f.pointer_inside_area || f.tool == Tool::Crop || f.tool == Tool::Edit)
        return RightPressStep::reselect;
    return RightPressStep::nothing;
}

}  // namespace

// The first matching rule wins, so the order of the tests is the priority; moving one changes what
// a press does when several facts hold at once.
RightPressStep plan_right_press(const RightPressFacts& f) {
    if (f.finish_preview) return RightPressStep::nothing;
    if (f.hidden_toolbar_menu) return RightPressStep::close_hidden_menu;
    if (f.overlay_menu) return RightPressStep::close_overlay_menu;
    if (f.idle_without_tool) return RightPressStep::consume;
    if (f.hover_target) return RightPressStep::clear_hover;
    if (f.tool == Tool::SmartMosaic && f.desktop_capture)
        return f.area_drag ? RightPressStep::end_smart_mosaic : RightPressStep::smart_mosaic_to_edit;
    if (f.tool == Tool::Lasso) return f.lasso_pending ? RightPressStep::end_lasso : RightPressStep::lasso_to_edit;
    // Has to stay below the mosaic and lasso rules: an area drag or a lasso leaves the editor
    // unsettled, and this return would otherwise keep their gestures from being ended.
    if (!f.editor_settled) return RightPressStep::nothing;
    if (f.on_arrow_bend) return RightPressStep::straighten_arrow;
    if (f.pending_press || f.drawing_arrow) return RightPressStep::end_gesture;
    if (f.drawing_polyline || f.text_edit) return RightPressStep::ensure_output_ready;
    if (f.image_session) return RightPressStep::select_edit_tool;
    // Comes before context_action, which would answer reselect for the Crop tool even with the
    // pointer inside the area.
    if (f.toolbar_hidden && f.tool == Tool::Crop && f.editor_idle && f.has_area && f.pointer_inside_area)
        return RightPressStep::open_hidden_menu;
    return context_action(f);
}

bool arrow_bend_point_hit(const annotation::AnnotationEditor& editor, annotation::Point point, float tolerance) {
    const annotation::AnnotationObject* arrow = annotation::editor_focused_object(editor);
    // The tests run left to right: the null check guards the arrow's fields, and the size check
    // guarantees that points[2] exists below.
    if (arrow == nullptr || arrow->tool != Tool::Arrow || arrow->points.size() <= 2) return false;
    const annotation::Point bend =
        arrow->rotation != 0.0F ? annotation::annotation_rotate_point(*arrow, arrow->points[2]) : arrow->points[2];
    // The limit is inclusive: a pointer 3 across and 4 down from the bend is 5 away and hits with
    // a tolerance of 5.
    return std::hypot(point.x - bend.x, point.y - bend.y) <= tolerance;
}

RightPressFacts capture_right_press_facts(const CaptureView& view, core::Point<std::int32_t> pixel) {
    const annotation::AnnotationEditor& editor = view.editing.editor();
    const auto& gesture = editor.gesture;
    const bool idle = std::holds_alternative<std::monostate>(gesture);
    const auto area = selection_rect(view);
    RightPressFacts f;
    // A hover target counts only while there is no selection rectangle, so clear_hover, which the
    // planner tests before the tools, can't hide their rules once one exists.
    f.hover_target = view.selection.hover_target().has_value() && !area;
    f.desktop_capture = is_plain_desktop_capture(view);
    f.tool = editor.tool;
    f.area_drag = std::holds_alternative<annotation::AreaDragGesture>(gesture);
    f.lasso_pending = std::holds_alternative<annotation::LassoGesture>(gesture);
    f.pending_press = view.pointer.text_press().has_value();
    f.drawing_arrow = std::holds_alternative<annotation::ArrowSecondClickGesture>(gesture);
    f.drawing_polyline = std::holds_alternative<annotation::PolylineGesture>(gesture);
    // An area drag or a lasso without a pending press therefore counts as unsettled.
    f.editor_settled = idle || f.pending_press || f.drawing_arrow || f.drawing_polyline;
    f.text_edit = editor.text_edit.has_value();
    f.on_arrow_bend = arrow_bend_point_hit(editor, {static_cast<float>(pixel.x), static_cast<float>(pixel.y)},
                                           capture_hit_tolerance(view));
    // Read from the editor itself, while the next two facts come from selection_rect. An area for
    // which selection_rect gives none thus leads to reselect, not to cancel.
    f.has_area = editor.area.has_value();
    f.area_inside_canvas = area.has_value();
    f.pointer_inside_area = area && area_selection::contains(*area, pixel);
    // An open text edit is kept apart from the gesture, so an idle gesture alone isn't enough
    // here.
    f.editor_idle = idle && !f.text_edit;
    return f;
}

bool capture_right_press(CaptureView& view, core::Point<std::int32_t> pixel, CaptureHost& host) {
    const CaptureAction edit_tool{CaptureActionKind::SelectTool, static_cast<std::uint8_t>(Tool::Edit)};
    // A right press breaks any double click in the making.
    reset_capture_view_timers(view);
    const RightPressStep step = plan_right_press(capture_right_press_facts(view, pixel));
    switch (step) {
        // The press is left to the caller and nothing is redrawn, though the timers have already
        // been reset.
        case RightPressStep::nothing: return false;
        case RightPressStep::consume:
        case RightPressStep::close_hidden_menu:
        case RightPressStep::close_overlay_menu:
        case RightPressStep::open_hidden_menu: return true;  // no such menus in this window
        case RightPressStep::clear_hover:
            // The hover is found again from scratch, so a right click over a window never ends
            // the capture.
            set_capture_hover_target(view, std::nullopt);
            restart_control_probe(view);
            capture_view_cancel_pointer(view, host);
            // The position is updated before the new search, so the view's pointer and the target
            // found at `pixel` agree. With snapping off the hover simply stays cleared.
            view.pointer.move_to(pixel);
            if (view.switches.snap_to_controls()) set_capture_hover_target(view, window_target_at(view, pixel));
            break;
        case RightPressStep::end_smart_mosaic:
        case RightPressStep::smart_mosaic_to_edit:
            // The gesture ends before the tool changes, so the Edit tool doesn't start with a
            // mosaic drag still open.
            annotation::editor_end_gesture(view.editing.writable_editor());
            capture_view_cancel_pointer(view, host);
            if (step == RightPressStep::smart_mosaic_to_edit) dispatch_capture_action(view, edit_tool, host);
            break;
        case RightPressStep::end_lasso:
        case RightPressStep::lasso_to_edit: {
            // Both lasso steps go by this result and not by `step`: when the editor reports that
            // it ended something the tool stays, otherwise the Edit tool is selected.
            const bool pending = annotation::editor_end_gesture(view.editing.writable_editor());
            if (!pending) dispatch_capture_action(view, edit_tool, host);
            capture_view_cancel_transient(view);
            host.release_pointer_capture();
            break;
        }
        case RightPressStep::straighten_arrow:
            annotation::editor_straighten_arrow(view.editing.writable_editor());
            host.release_pointer_capture();
            break;
        case RightPressStep::end_gesture:
            annotation::editor_end_gesture(view.editing.writable_editor());
            // The pending press is held by view.pointer, apart from the editor's gesture, so
            // ending the gesture alone would leave it waiting.
            view.pointer.drop_text_press();
            host.release_pointer_capture();
            break;
        case RightPressStep::ensure_output_ready: ensure_output_ready(view); break;
        case RightPressStep::select_edit_tool: dispatch_capture_action(view, edit_tool, host); break;
        case RightPressStep::reselect: dispatch_capture_action(view, {CaptureActionKind::Reselect}, host); break;
        case RightPressStep::cancel: dispatch_capture_action(view, {CaptureActionKind::Cancel}, host); break;
    }
    host.redraw();
    return true;
}

}  // namespace brivanta::capture_view
