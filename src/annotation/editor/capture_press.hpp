#pragma once

#include <cstdint>

#include "annotation/editor/capture_glue.hpp"
#include "annotation/editor/hit_test.hpp"

namespace brivanta::annotation {

// The editor's half of the capture window's press handling: which area double click a press
// makes, what a double click does to the editor, how the editor takes a plain press (Ctrl toggle,
// area handle, area move or a gesture), and the cursor the window shows over a point. The window
// keeps its own records (click arms, hover targets, mouse capture) and passes what it read of
// them as plain flags.

// What the window read of itself at the press.
struct CapturePressFacts {
    bool modifier_held = false; // any of Ctrl, Alt, Shift, Win, Fn
    bool busy = false;          // a recognition job, an area press or a toolbar drag
    bool overlay = true;        // overlay mode, the finish frame not previewed
    bool input_elsewhere =
        false; // a composition, the watermark input's focus or the recognition text layer
};

enum class AreaDoubleClick : std::uint8_t {
    None = 0,
    Confirm = 1,    // the Selection or Edit tool: confirm the capture
    ChooseEdit = 2, // a drawing tool: switch to the Edit tool
};

// A second press (`view_count` 2) with the editor idle (or drawing a lasso), no text edit and an
// area inside the canvas; where in the canvas it lands does not matter.
AreaDoubleClick area_double_click_kind(const AnnotationEditor& editor, std::uint64_t view_count,
                                       const CapturePressFacts& facts);

// The editor has something of its own going on: an open text edit, a gesture or a pending fill.
bool editor_edit_busy(const AnnotationEditor& editor);

// A Text or Watermark object whose shape covers the whole pixel.
bool text_object_hit(const AnnotationObject& object, PixelPoint pixel);

enum class CaptureDoubleClick : std::uint8_t {
    None = 0,
    Node = 1,         // a polyline node picked or inserted, or the polyline being placed finished
    TextOpened = 2,   // the focused text or watermark opened for editing
    GroupEntered = 3, // the group under the point entered
};

// A double click on the canvas: the polyline's nodes first, then the focused text under the
// rounded point `pixel`, then, when `group_entry` (no modifier, the window not busy) holds and the
// editor is not busy, the group under the point.
CaptureDoubleClick capture_double_click(AnnotationEditor& editor, Point point, PixelPoint pixel,
                                        float tolerance, bool group_entry);

// What the window read for its area presses and its cursor.
struct CaptureAreaQuery {
    PixelPoint pixel; // the rounded document position
    Point point;      // the exact one, for the fitted view
    float tolerance = 6.0F;
    bool settled = true;       // the view is calm enough for area presses
    bool hover_target = false; // a window target is highlighted
    bool selection_assist = false;
    bool menu_open = false; // a property menu is open
    bool modifier_besides_shift = false;
    bool fitted_view = false;
};

// The area press tests, in the order the window tries them; each gives the `AreaEdges` it grips
// (0: none) or whether it hit. Edges: a press outside the area with the Edit, Lasso or
// SmartMosaic tool (the last two only while no target is highlighted and the selection assist
// holds). Handle: an edge inside the area with the Edit tool. Body: the rest of the area with the
// Edit tool. Handle and body allow no modifier but Shift.
std::uint8_t capture_area_edge_hit(const AnnotationEditor& editor, const CaptureAreaQuery& query);
std::uint8_t capture_area_handle_hit(const AnnotationEditor& editor, const CaptureAreaQuery& query);
bool capture_area_body_hit(const AnnotationEditor& editor, const CaptureAreaQuery& query);

// A plain press after the window's own consumers passed it on.
struct EditorPress {
    PixelPoint pixel; // the rounded document position
    // Where the editor takes the press: the rounded position in the overlay, the exact one in the
    // fitted view, through the Shift constraint.
    Point point;
    float tolerance = 6.0F;
    bool shift = false;
    bool ctrl = false;
    std::uint8_t area_handle = 0; // what the handle test gripped at this press
    bool area_body = false;       // the body test hit
};

struct EditorPressResult {
    bool capture_pointer =
        false;               // a gesture follows the pointer: the window takes the mouse capture
    bool pen_stroke = false; // a Pen stroke began: the window records its anchor
};

// Ctrl with the Edit tool toggles the object under the point; else an area handle drag, an area
// move or the editor's own press. The lasso and the polyline are placed press by press and need
// no capture.
EditorPressResult editor_capture_press(AnnotationEditor& editor, const EditorPress& press);

// The area's edges first (resize cursors), then its handles, then its body (Move); otherwise the
// editor's own classification. An area drag with the SmartMosaic tool in the overlay shows the
// default cursor.
EditorCursor capture_cursor_target(const AnnotationEditor& editor, const CaptureAreaQuery& query);

} // namespace brivanta::annotation
