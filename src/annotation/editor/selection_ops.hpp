#pragma once

#include <cstdint>
#include <optional>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// Commands the host binds to keys, double-clicks and its object menu, outside the pointer
// gestures. Each changes the document by at most one history step.

// Ctrl+A: the Edit tool with every object of the scope selected (the drawing tool's style is
// remembered first).
void editor_select_all(AnnotationEditor& editor);
// Ctrl+A with a drawing tool over an area: every object of the scope is selected and the tool
// stays; false, changing nothing, with another tool, without an area, or while a gesture, a text
// edit or watermark text is open.
bool editor_drawing_tool_select_all(AnnotationEditor& editor);
// Ctrl+click with the Edit tool: adds or removes the whole unit of the topmost object hit.
void editor_toggle_object_at(AnnotationEditor& editor, Point point, float tolerance);
// Delete: the selection (the edited watermark layer with the Watermark tool) as one step.
void editor_delete_selection(AnnotationEditor& editor);
// Arrow keys: moves what the editor works on by (dx, dy), the selection as one step.
void editor_nudge_selection(AnnotationEditor& editor, float dx, float dy);
// Copies of the selection (offset, groups copied) become the selection, one step.
void editor_duplicate_selection(AnnotationEditor& editor);
// Brings the selection to the front or sends it to the back, one step when the order changes.
void editor_order_selection(AnnotationEditor& editor, bool front);

// The selected node of the single selected polyline.
std::optional<std::size_t> editor_has_selected_node(const AnnotationEditor& editor);
// Backspace: the last fixed node of a polyline being placed, or the selected node; true when the
// key was used.
bool editor_delete_node(AnnotationEditor& editor);
// Double-click: finishes a polyline being placed, or selects (or inserts) a node of the selected
// polyline; true when it acted.
bool editor_pick_node(AnnotationEditor& editor, Point point, float tolerance);

// What settling a pending gesture before an outside action did.
enum class PendingFinish : std::uint8_t {
    Nothing = 0,
    Ended = 1,            // the gesture was dropped
    PolylineCommitted = 2,
    Refused = 3,          // a polyline could not be committed: an edit or composition is open
};
// `busy`: the host's own text edit or input-method composition is unfinished.
PendingFinish editor_finish_pending_for_action(AnnotationEditor& editor, bool wanted, bool busy);

} // namespace brivanta::annotation
