#pragma once

#include "annotation/document.hpp"

namespace brivanta::annotation::testing {

// A 10 × 10 rectangle at (x, 0); different x give objects that differ.
inline AnnotationObject rectangle(float x) {
    AnnotationObject object = new_annotation_object(Tool::Rectangle, {x, 0}, {});
    object.points.push_back({x + 10, 10});
    return object;
}

// The restorable content of a live document, stacks as they stand.
inline DocumentHistoryState history_state_of(const AnnotationDocument& document) {
    return {document.entries,   document.undo_stack, document.redo_stack, document.long_clip,
            document.crop_mask, document.id_clock,   document.group_clock};
}

}  // namespace brivanta::annotation::testing
