/*
 * Changes the group level at which objects are edited, and picks what stays selected after each
 * change. Entering and leaving both need a calm editor, read what they need from the old scope,
 * store the tool's style, write the new path and then rebuild the selection against it. That order
 * matters, because widening ids to units and testing membership both depend on `group_path`.
 * Changes that go through raise `scope_generation` and `change_counter`.
 */
#include "annotation/editor/group_scope.hpp"

#include <algorithm>

#include "annotation/outline.hpp"

namespace brivanta::annotation {

namespace {

// Drawing tools carry their style out of the scope change; the selection tools have none.
void switch_to_edit_tool(AnnotationEditor& editor) {
    // Must run before the tool changes, since `editor_tool_style` reads the style of the current
    // tool.
    if (tool_remembers_style(editor.tool))
        editor.tool_styles[editor.tool] = editor_tool_style(editor);
    editor.tool = Tool::Edit;
}

// Replaces path and generation together, so entering, leaving and dropping cannot change one
// without the other.
void set_group_path(AnnotationEditor& editor, GroupPath path) {
    editor.group_path = std::move(path);
    ++editor.scope_generation;
}

// Keeps document order, which `editor_enter_group` relies on when it falls back to the first id.
std::vector<ObjectId> ids_in_scope(const AnnotationEditor& editor, const GroupPath& scope) {
    std::vector<ObjectId> ids;
    for (const DocumentEntry& entry : editor.document.entries) {
        if (object_group_path_starts_with(entry, scope)) ids.push_back(entry.id);
    }
    return ids;
}

} // namespace

GroupPath editor_current_scope(const AnnotationEditor& editor) {
    return resolve_group_scope(editor.document.entries, editor.group_path);
}

bool editor_object_in_scope(const AnnotationEditor& editor, ObjectId id) {
    const auto it = std::find_if(editor.document.entries.begin(), editor.document.entries.end(),
                                 [&](const DocumentEntry& e) { return e.id == id; });
    // The end check comes first, so an unknown id returns false before the iterator is
    // dereferenced.
    return it != editor.document.entries.end() &&
           object_group_path_starts_with(*it, editor_current_scope(editor));
}

bool editor_enter_group(AnnotationEditor& editor) {
    if (!editor_is_calm(editor)) return false;
    // Derived from the selection at the old scope, so it has to be read before the path and the
    // selection change.
    const auto target = editor_enter_target(editor);
    if (!target) return false;
    const std::optional<ObjectId> primary = editor.selected;
    switch_to_edit_tool(editor);
    // Extends the resolved path, not the stored one, so that groups already removed by an undo or
    // a deletion are not carried into the new path.
    GroupPath path = editor_current_scope(editor);
    path.push_back(*target);
    set_group_path(editor, std::move(path));
    editor_clear_selection(editor);
    editor.hovered.reset();
    std::optional<ObjectId> reselect;
    // The former primary object stays selected if the entered group contains it; otherwise the
    // group's first member in document order takes its place.
    if (primary && editor_object_in_scope(editor, *primary)) {
        reselect = primary;
    } else if (const auto ids = ids_in_scope(editor, editor.group_path); !ids.empty()) {
        reselect = ids.front();
    }
    if (reselect) editor_select_in_scope(editor, *reselect);
    ++editor.change_counter;
    return true;
}

bool editor_leave_group(AnnotationEditor& editor) {
    if (!editor_is_calm(editor)) return false;
    GroupPath scope = editor_current_scope(editor);
    if (scope.empty()) return false;
    // Collected while the scope still names the group being left. Widened at the parent level
    // further down, these ids select that group as a whole.
    const std::vector<ObjectId> members = ids_in_scope(editor, scope);
    switch_to_edit_tool(editor);
    scope.pop_back();
    set_group_path(editor, std::move(scope));
    const std::optional<ObjectId> primary = editor.selected;
    editor.multi_selection = selection_ids_in_scope(editor, members);
    const auto& list = editor.multi_selection;
    const bool keep = primary && std::find(list.begin(), list.end(), *primary) != list.end();
    // Without the old primary in the new list, the last id becomes primary; an empty list leaves
    // nothing selected.
    editor.selected = keep ? primary : (list.empty() ? std::nullopt : std::optional(list.back()));
    editor.selected_node.reset();
    ++editor.change_counter;
    return true;
}

bool editor_leave_all_groups(AnnotationEditor& editor) {
    const bool first = editor_leave_group(editor);
    if (first) {
        // Ends because each successful step stores a scope one level shorter, and an empty scope
        // returns false. From depth 3, the first call and two loop passes succeed, then the next
        // one stops.
        while (editor_leave_group(editor)) {
        }
    }
    return first;
}

std::optional<ObjectId> editor_enter_group_at_point(AnnotationEditor& editor, Point point,
                                                    float tolerance) {
    if (editor.tool != Tool::Edit || !editor_is_calm(editor) || !editor_enter_target(editor)) {
        return std::nullopt;
    }
    const std::vector<ObjectId> selected = editor_selection_ids(editor);
    const auto& entries = editor.document.entries;
    // Searches from the last entry backwards and counts only selected objects, so an unselected
    // object lying over the group does not block the double-click.
    const auto hit = std::find_if(entries.rbegin(), entries.rend(), [&](const DocumentEntry& e) {
        return std::find(selected.begin(), selected.end(), e.id) != selected.end() &&
               annotation_hit_test(e.object, point, tolerance, true);
    });
    if (hit == entries.rend()) return std::nullopt;
    const Tool tool = hit->object.tool;
    if (tool == Tool::Arrow || tool == Tool::Polyline || tool == Tool::Text ||
        tool == Tool::Watermark) {
        return std::nullopt;
    }
    const ObjectId id = hit->id;
    if (!editor_enter_group(editor)) return std::nullopt;
    // Replaces the choice `editor_enter_group` made with the clicked member. If that member sits
    // in a deeper sub-group, its whole unit is selected, while the returned id is still the
    // clicked one.
    editor_select_in_scope(editor, id);
    editor_sync_selection_state(editor);
    return id;
}

// Needs no calm editor, unlike entering and leaving, and does not switch the tool. With an empty
// path it returns early and leaves the selection alone.
void editor_drop_group_scope(AnnotationEditor& editor) {
    if (editor.group_path.empty()) return;
    set_group_path(editor, {});
    editor_clear_selection(editor);
    ++editor.change_counter;
}

} // namespace brivanta::annotation
