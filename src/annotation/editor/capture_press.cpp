/*
 * Decides what a press or double click on the capture canvas does to the editor and which cursor a
 * point gets. The three area tests share one CaptureAreaQuery; capture_cursor_target runs them
 * from edge to handle to body, and the first hit decides the cursor. A plain press carries the
 * handle and body results inside EditorPress, so they must be worked out before
 * editor_capture_press is called. That function starts the matching action and then reads the
 * editor's gesture to tell the window how to go on.
 */
#include "annotation/editor/capture_press.hpp"

#include <variant>

#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/outline.hpp"

namespace brivanta::annotation {

namespace {

bool idle_or_lasso(const PendingGesture& gesture) {
    return std::holds_alternative<std::monostate>(gesture) ||
           std::holds_alternative<LassoGesture>(gesture);
}

Point pixel_point(PixelPoint pixel) {
    return {static_cast<float>(pixel.x), static_cast<float>(pixel.y)};
}

// The four sides alone and the four corners; any other mask names no resize direction.
EditorCursor area_mask_cursor(std::uint8_t edges) {
    const EditorCursor cursor = area_edges_cursor(edges);
    // Crosshair stands for a mask without a resize direction, and is swapped so that it never
    // shows on the area's border.
    return cursor == EditorCursor::Crosshair ? EditorCursor::Default : cursor;
}

} // namespace

AreaDoubleClick area_double_click_kind(const AnnotationEditor& editor, std::uint64_t view_count,
                                       const CapturePressFacts& facts) {
    // Only a count of exactly 2 qualifies, so a third quick press counted as 3 gives None.
    if (view_count != 2 || facts.modifier_held || facts.busy || !facts.overlay ||
        facts.input_elsewhere || !idle_or_lasso(editor.gesture) || editor.text_edit ||
        !editor.area || !area_fits_canvas(*editor.area, editor.canvas))
        return AreaDoubleClick::None;
    if (editor.tool == Tool::Crop || editor.tool == Tool::Edit) return AreaDoubleClick::Confirm;
    return tool_remembers_style(editor.tool) ? AreaDoubleClick::ChooseEdit : AreaDoubleClick::None;
}

// A lasso in progress counts as busy here, although area_double_click_kind lets it through.
bool editor_edit_busy(const AnnotationEditor& editor) {
    return editor.text_edit || !std::holds_alternative<std::monostate>(editor.gesture);
}

bool text_object_hit(const AnnotationObject& object, PixelPoint pixel) {
    return (object.tool == Tool::Text || object.tool == Tool::Watermark) &&
           annotation_hit_test(object, pixel_point(pixel), 0.0F, true);
}

CaptureDoubleClick capture_double_click(AnnotationEditor& editor, Point point, PixelPoint pixel,
                                        float tolerance, bool group_entry) {
    // Comes first and also runs while a text edit is open, whereas the text and group steps below
    // both need it closed. The pick may change the editor, so later steps must not run after it
    // succeeds.
    if (editor_pick_node(editor, point, tolerance)) return CaptureDoubleClick::Node;
    if (!editor.text_edit) {
        const AnnotationObject* focused = editor_focused_object(editor);
        if (focused != nullptr && text_object_hit(*focused, pixel)) {
            editor_open_selected_text(editor);
            return CaptureDoubleClick::TextOpened;
        }
    }
    if (group_entry && !editor_edit_busy(editor) &&
        editor_enter_group_at_point(editor, point, tolerance))
        return CaptureDoubleClick::GroupEntered;
    return CaptureDoubleClick::None;
}

std::uint8_t capture_area_edge_hit(const AnnotationEditor& editor, const CaptureAreaQuery& query) {
    if (!query.settled) return 0;
    const bool assisted_tool = editor.tool == Tool::Lasso || editor.tool == Tool::SmartMosaic;
    // Other tools ignore the hover target and the selection assist and go straight to the resize
    // test.
    if (assisted_tool && (query.hover_target || !query.selection_assist)) return 0;
    return editor_area_resize_target(editor, query.pixel, query.tolerance);
}

std::uint8_t capture_area_handle_hit(const AnnotationEditor& editor,
                                     const CaptureAreaQuery& query) {
    // An open menu blocks the handles but not the body, which capture_area_body_hit tests without
    // it.
    if (!query.settled || query.modifier_besides_shift || query.menu_open) return 0;
    return editor_area_edge_target(editor, query.pixel, query.tolerance);
}

bool capture_area_body_hit(const AnnotationEditor& editor, const CaptureAreaQuery& query) {
    return query.settled && !query.modifier_besides_shift &&
           editor_area_move_target(editor, query.pixel, query.tolerance);
}

EditorPressResult editor_capture_press(AnnotationEditor& editor, const EditorPress& press) {
    // Ctrl with the Edit tool wins even over a gripped handle. With any other tool Ctrl has no
    // effect here and the press falls through to the branches below.
    if (press.ctrl && editor.tool == Tool::Edit) {
        editor_toggle_object_at(editor, press.point, press.tolerance);
    } else if (press.area_handle != 0) {
        editor_begin_area_edge_drag(editor, press.pixel, press.area_handle);
    } else if (press.area_body) {
        editor_begin_area_move(editor, press.pixel);
    } else {
        editor_pointer_down(editor, press.point, press.tolerance, press.shift);
    }
    EditorPressResult result;
    // Read only after the press was handled, since the calls above are what start a gesture. A
    // press that leaves none running, such as a plain toggle with nothing in progress, asks for no
    // pointer capture.
    const PendingGesture& gesture = editor.gesture;
    result.capture_pointer = !std::holds_alternative<std::monostate>(gesture) &&
                             !std::holds_alternative<LassoGesture>(gesture) &&
                             !std::holds_alternative<PolylineGesture>(gesture);
    const auto* draw = std::get_if<DrawGesture>(&gesture);
    result.pen_stroke = draw != nullptr && draw->object.tool == Tool::Pen;
    return result;
}

EditorCursor capture_cursor_target(const AnnotationEditor& editor, const CaptureAreaQuery& query) {
    if (const std::uint8_t edges = capture_area_edge_hit(editor, query))
        return area_mask_cursor(edges);
    if (const std::uint8_t edges = capture_area_handle_hit(editor, query))
        return area_mask_cursor(edges);
    // The tool is checked before the body test, so Move is shown only with the Edit tool.
    if (editor.tool == Tool::Edit && capture_area_body_hit(editor, query))
        return EditorCursor::Move;
    if (!query.fitted_view && editor.tool == Tool::SmartMosaic &&
        std::holds_alternative<AreaDragGesture>(editor.gesture))
        return EditorCursor::Default;
    // The fitted view classifies the exact point, the overlay the rounded pixel, matching how
    // EditorPress takes its point in each view.
    return editor_classify_point(editor, query.fitted_view ? query.point : pixel_point(query.pixel),
                                 query.tolerance);
}

} // namespace brivanta::annotation
