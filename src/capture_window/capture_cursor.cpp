/*
 * Works out the canvas pointer shape in order of precedence: an open popup wins, then the editor's
 * own cursor at the pointer, and a brush ring may replace only a crosshair. Nothing is kept
 * between calls, so a change of tool, width or modifiers shows only when the cursor is asked for
 * again.
 */
#include "capture_window/capture_cursor.hpp"

#include "capture_view/brush_cursor.hpp"
#include "capture_view/capture_pointer.hpp"

namespace brivanta::capture_window {

ui::CursorKind editor_cursor_kind(annotation::EditorCursor cursor) {
    using annotation::EditorCursor;
    switch (cursor) {
        case EditorCursor::Default: return ui::CursorKind::arrow;
        case EditorCursor::Crosshair: return ui::CursorKind::crosshair;
        case EditorCursor::Text: return ui::CursorKind::ibeam;
        case EditorCursor::Move: return ui::CursorKind::resize_all;
        case EditorCursor::ResizeHorizontal: return ui::CursorKind::resize_left_right;
        case EditorCursor::ResizeVertical: return ui::CursorKind::resize_up_down;
        case EditorCursor::ResizeDiagonalDown: return ui::CursorKind::resize_nwse;
        case EditorCursor::ResizeDiagonalUp: return ui::CursorKind::resize_nesw;
    }
    // Reached only by a value outside the cases above; without it the function would end with no
    // return value, which is undefined.
    return ui::CursorKind::crosshair;
}

bool round_brush_tool(annotation::Tool tool) {
    using annotation::Tool;
    switch (tool) {
        case Tool::Pen:
        case Tool::Highlighter:
        case Tool::MosaicBrush:
        case Tool::BlurBrush:
        case Tool::LocalFill:
        case Tool::Eraser:
        case Tool::PixelEraser: return true;
        default: return false;
    }
}

CanvasCursor capture_canvas_cursor(const capture_view::CaptureView& view, const ui::Modifiers& modifiers) {
    if (view.popup.is_open()) return {ui::CursorKind::arrow, std::nullopt};
    const auto kind = editor_cursor_kind(capture_view::capture_view_cursor(view, modifiers));
    // Testing the kind first lets resize, move and text cursors win over the ring, even with a
    // brush tool chosen.
    if (kind != ui::CursorKind::crosshair || !capture_view::selection_rect(view) || !round_brush_tool(view.editing.editor().tool))
        return {kind, std::nullopt};
    // One image pixel per device pixel in this window: the width is the ring's diameter.
    const float diameter = view.editing.editor().working_style.width;
    // The lookup only tests whether a ring exists for this width; the caller receives the
    // diameter, not the ring.
    if (!capture_view::brush_cursor_for_diameter(diameter)) return {kind, std::nullopt};
    return {ui::CursorKind::custom, diameter};
}

}  // namespace brivanta::capture_window
