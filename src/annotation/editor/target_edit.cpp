/*
 * Finds where the object under edit currently lives and runs the change there. The gesture is
 * examined first, then an open text edit, and the selection only when both are absent. Only the
 * selection path writes to the document; the others alter copies held in the editor, so the change
 * counter is what signals them.
 */
#include "annotation/editor/target_edit.hpp"

#include "annotation/history.hpp"

namespace brivanta::annotation {

namespace {

bool change_one(AnnotationObject& object, const ObjectChange& change) {
    const AnnotationObject before = object;
    change(object);
    return !annotation_equals(object, before);
}

} // namespace

bool editor_change_targets(AnnotationEditor& editor, const ObjectChange& change) {
    bool changed = false;
    if (AnnotationObject* drawn = gesture_new_object(editor.gesture)) {
        changed = change_one(*drawn, change);
    } else if (auto* transform = std::get_if<TransformGesture>(&editor.gesture)) {
        // The change call stands left of `||` so it runs for each item even after one has changed.
        // All starts must be edited before the transform rebuilds the copies from them.
        for (auto& item : transform->start)
            changed = change_one(item.second, change) || changed;
        apply_selection_transform(transform->start, transform->copies, transform->press,
                                  transform->current, transform->transform);
    } else if (auto* single = std::get_if<ObjectGesture>(&editor.gesture)) {
        changed = change_one(single->working, change);
        change_one(single->start_object, change);
    } else if (!std::holds_alternative<std::monostate>(editor.gesture)) {
        return false;
    } else if (editor.text_edit) {
        changed = change_one(editor.text_edit->object, change);
    } else {
        std::vector<ObjectReplacement> replacements;
        for (auto& [id, object] : editor_selected_objects(editor)) {
            AnnotationObject copy = object;
            // Unchanged copies are left out, so an edit without effect adds no history step.
            if (change_one(copy, change)) replacements.emplace_back(id, std::move(copy));
        }
        if (replacements.empty()) return false;
        HistoryMergeKey key;
        if (editor.style_merge_token) key = *editor.style_merge_token;
        document_replace_objects(editor.document, replacements, key);
        changed = true;
    }
    if (changed) ++editor.change_counter;
    return changed;
}

} // namespace brivanta::annotation
