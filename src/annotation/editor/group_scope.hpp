#pragma once

#include <optional>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// Stepping into a group to edit its members, and out again. The entered path may name groups
// that an undo or a deletion removed; every reader resolves it against the document first.

GroupPath editor_current_scope(const AnnotationEditor& editor);
// False when no entry has the id.
bool editor_object_in_scope(const AnnotationEditor& editor, ObjectId id);

// Each needs a calm editor and returns whether the scope changed.
bool editor_enter_group(AnnotationEditor& editor);
bool editor_leave_group(AnnotationEditor& editor);
// Leaves level by level; the result is that of the first step.
bool editor_leave_all_groups(AnnotationEditor& editor);

// A double-click with the Edit tool on a member of the selected group: enters the group and
// selects that member; returns its id. Arrows, polylines, texts and watermarks keep their own
// double-click and enter nothing.
std::optional<ObjectId> editor_enter_group_at_point(AnnotationEditor& editor, Point point,
                                                    float tolerance);

// Empties the entered path at once (tool switches and applied smart-mosaic results do this).
void editor_drop_group_scope(AnnotationEditor& editor);

} // namespace brivanta::annotation
