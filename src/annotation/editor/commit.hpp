#pragma once

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// Turns the pending gesture into at most one history step (or into editor state: the area, the
// lasso outline, a marquee selection). False, changing nothing, while a LocalFill waits for its
// fill; true otherwise, also when nothing was pending.
bool editor_commit_gesture(AnnotationEditor& editor);

// Closes the open text edit as one step: a valid copy is stored and selected, an emptied text
// object goes away. Nothing happens while a LocalFill waits for its fill.
void editor_commit_text_edit(AnnotationEditor& editor);

} // namespace brivanta::annotation
