/*
 * Builders shared by the editor tests: objects spanned by two points, an editor on an 800 by 600
 * canvas, and grouped entries written straight into the document, so that a test starts with
 * groups but without undo steps.
 */
#pragma once

#include <optional>
#include <vector>

#include "annotation/editor/editor.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/object_groups.hpp"

namespace brivanta::annotation::testing {

inline AnnotationObject box_object(Tool tool, Point a, Point b, AnnotationStyle style = {}) {
    AnnotationObject object = new_annotation_object(tool, a, style);
    // Keeps only the start point, however many the new object came with, so the result has exactly
    // two points, a and then b.
    object.points.resize(1);
    object.points.push_back(b);
    return object;
}

inline AnnotationObject rectangle_at(float x, float radius = 0.0F) {
    AnnotationStyle style;
    style.radius = radius;
    return box_object(Tool::Rectangle, {x, 10}, {x + 40, 40}, style);
}

inline AnnotationEditor canvas_editor() {
    return new_annotation_editor({0, 0, 800, 600}, EditorRect{10, 10, 400, 300});
}

// The fixture's canvas with `tool` chosen.
inline AnnotationEditor editor_with_tool(Tool tool) {
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, tool);
    return editor;
}

// Places entries with the given group paths straight into the document, ids 1, 2, ...
inline void add_grouped(AnnotationEditor& editor, const std::vector<GroupPath>& paths) {
    for (const GroupPath& path : paths) {
        const GroupMembership membership = path_to_membership(path);
        // Advancing the document's own clock keeps it level with the ids in use. Id 1 spans x 50
        // to 90, id 2 spans 100 to 140.
        const ObjectId id = ++editor.document.id_clock;
        editor.document.entries.push_back({membership.group,
                                           rectangle_at(static_cast<float>(id) * 50),
                                           membership.nested_groups, id});
        // Keeps the group clock at or above the ids used here, so it does not lag behind the
        // groups in the document.
        for (const GroupId group : path)
            editor.document.group_clock = std::max(editor.document.group_clock, group);
    }
}

inline std::vector<ObjectId> document_ids(const AnnotationEditor& editor) {
    std::vector<ObjectId> ids;
    for (const auto& entry : editor.document.entries)
        ids.push_back(entry.id);
    return ids;
}

} // namespace brivanta::annotation::testing
