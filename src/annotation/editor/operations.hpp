#pragma once

#include <optional>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// Whole-document operations every host binds to its own keys and buttons. A user action that
// changes the document is at most one history step.

// The pointer press found the object `id` (or one of its handles) under the pointer: the property
// bar shows its style and a gesture on a working copy starts; a gesture pending before is dropped.
void editor_begin_object_gesture(AnnotationEditor& editor, ObjectId id, Point start,
                                 const ObjectGrip& grip);

// Abandons the pending gesture (Esc); true when something was pending.
bool editor_end_gesture(AnnotationEditor& editor);

void editor_set_tool(AnnotationEditor& editor, Tool tool);

// The capture area changed: pending work is settled and the editor starts over with Crop.
void editor_reset_for_area(AnnotationEditor& editor, std::optional<EditorRect> area);
// The area changed under the SmartMosaic tool, which stays.
void editor_update_smart_mosaic_area(AnnotationEditor& editor, std::optional<EditorRect> area);

// A typed area size; true when the area changed, or the refusal to show.
core::Result<bool> editor_apply_area_size(AnnotationEditor& editor, const EditorRect& expected,
                                          const EditorRect& new_area);

void editor_undo(AnnotationEditor& editor);
void editor_redo(AnnotationEditor& editor);
// Takes back `command` when it is still the newest step; it cannot be redone.
bool editor_retract_command(AnnotationEditor& editor, const HistoryCommand& command);
// Removes every object of the current scope (and, at the top level, the crop mask) as one step.
void editor_clear_objects(AnnotationEditor& editor);
// Records the pending lasso as the document's crop mask (one step); false, changing nothing,
// without a pending lasso or while a text edit is open.
bool editor_apply_lasso(AnnotationEditor& editor);
// Ends the pending gesture, drops the pending lasso and clears the crop mask (one step when a
// mask was set).
void editor_clear_lasso(AnnotationEditor& editor);
// Drops the bend of the selected arrow; true when one was straightened.
bool editor_straighten_arrow(AnnotationEditor& editor);
// Takes a Text object up again with the Text tool; true when picked.
bool editor_pick_text_object(AnnotationEditor& editor, ObjectId id);

} // namespace brivanta::annotation
