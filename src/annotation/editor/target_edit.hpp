#pragma once

#include <functional>

#include "annotation/editor/editor.hpp"

namespace brivanta::annotation {

// One change routed to whatever the editor is working on, the way property edits reach objects:
// idle without a text edit, the selected objects (whole groups of the scope) as one history step
// under `style_merge_token`; idle with a text edit, its working copy; while drawing, the object
// being drawn; while the selection is transformed, the objects as the transform began (the
// copies are made again from them); while one object is moved or reshaped, its working copy and
// its press-time copy. Other gestures take nothing. True when an object changed.
using ObjectChange = std::function<void(AnnotationObject&)>;
bool editor_change_targets(AnnotationEditor& editor, const ObjectChange& change);

} // namespace brivanta::annotation
