#pragma once

#include <optional>

#include "annotation/editor/hit_test.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"
#include "ui/style.hpp"

// The pointer's shape over the capture canvas: what a press would grip (the area's edges, an
// object's handle, a body to move), the I-beam over text, the brush ring of a round brush tool
// drawing in the area, and the arrow while a popup is open.
namespace brivanta::capture_window {

struct CanvasCursor {
    ui::CursorKind kind = ui::CursorKind::crosshair;
    // With `kind` custom: the brush ring's diameter in device pixels.
    std::optional<float> brush_diameter;
    friend bool operator==(const CanvasCursor&, const CanvasCursor&) = default;
};

// The window's cursor for the editor's cursor class.
ui::CursorKind editor_cursor_kind(annotation::EditorCursor cursor);

// Pen, Highlighter, MosaicBrush, BlurBrush, LocalFill, Eraser and PixelEraser paint with a round
// brush of the tool's width.
bool round_brush_tool(annotation::Tool tool);

// The cursor at the view's pointer; a brush too small or too large for a ring keeps the crosshair.
CanvasCursor capture_canvas_cursor(const capture_view::CaptureView& view, const ui::Modifiers& modifiers);

}  // namespace brivanta::capture_window
