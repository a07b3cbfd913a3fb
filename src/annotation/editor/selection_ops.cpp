/*
 * Carries out editing commands on the selection: selecting, toggling, deleting, nudging,
 * duplicating, ordering and editing polyline nodes. A command first settles what is pending, by
 * committing or ending the gesture, or, for a nudge, by working on the gesture's own copies. New
 * selections go through one helper that sets the primary object, the id list and the node together
 * and then syncs the editor state. Changed polylines go through another that keeps them in place
 * on screen. A raised change counter marks changes to the editor, including those that leave the
 * document as it was.
 */
#include "annotation/editor/selection_ops.hpp"

#include <algorithm>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/edit_geometry.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/pointer.hpp"
#include "annotation/editor/target_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"

namespace brivanta::annotation {

namespace {

// Selecting with the Edit tool keeps the drawing tool's style for when it comes back.
void switch_to_edit_keeping_style(AnnotationEditor& editor) {
    // With a text edit open the working style is not stored under the tool.
    if (!editor.text_edit && tool_remembers_style(editor.tool))
        editor.tool_styles[editor.tool] = editor.working_style;
    editor.tool = Tool::Edit;
}

void select_list(AnnotationEditor& editor, std::vector<ObjectId> ids) {
    // The last id becomes the primary object. It must be read before the list is moved from on the
    // next line.
    editor.selected = ids.empty() ? std::nullopt : std::optional(ids.back());
    editor.multi_selection = std::move(ids);
    // A selected node belongs to the previous selection, so it is dropped before the state is
    // synced with the new one.
    editor.selected_node.reset();
    editor_sync_selection_state(editor);
    ++editor.change_counter;
}

// Null unless exactly one object is selected and it is a Polyline, so a non-null result also means
// `editor.selected` is set.
const AnnotationObject* single_polyline(const AnnotationEditor& editor) {
    if (editor_selection_ids(editor).size() != 1 || !editor.selected) return nullptr;
    const AnnotationObject* object = document_find_object(editor.document, *editor.selected);
    return object != nullptr && object->tool == Tool::Polyline ? object : nullptr;
}

// Replaces the polyline by its edited copy (kept in place on screen) and selects `node`.
void store_polyline(AnnotationEditor& editor, const AnnotationObject& before, AnnotationObject copy,
                    std::optional<std::size_t> node) {
    // A new or removed point can shift the centre of the bounds, and a turned polyline would jump
    // on screen without this correction. It has to run before the replacement below, because
    // `before` may refer to the object stored in the document.
    annotation_reanchor_rotation(copy, rect_centre(annotation_bounds(before)));
    const ObjectId id = *editor.selected;
    document_replace_object(editor.document, id, std::move(copy));
    editor.selected_node.reset();
    if (node) editor.selected_node = std::pair{id, std::uint64_t{*node}};
    ++editor.change_counter;
}

// Every object of the current group scope becomes the selection.
void select_scope(AnnotationEditor& editor) {
    const GroupPath scope = editor_current_scope(editor);
    std::vector<ObjectId> ids;
    for (const DocumentEntry& entry : editor.document.entries) {
        // Matching the start of the path also takes in objects of groups nested deeper in the
        // scope. Ids are gathered in document order, so the topmost object ends up last and
        // becomes the primary one.
        if (object_group_path_starts_with(entry, scope)) ids.push_back(entry.id);
    }
    select_list(editor, std::move(ids));
}

} // namespace

void editor_select_all(AnnotationEditor& editor) {
    if (!editor_commit_gesture(editor)) return;
    switch_to_edit_keeping_style(editor);
    select_scope(editor);
}

bool editor_drawing_tool_select_all(AnnotationEditor& editor) {
    const Tool tool = editor.tool;
    if (tool == Tool::Crop || tool == Tool::Edit || tool == Tool::Lasso ||
        tool == Tool::SmartMosaic) {
        return false;
    }
    // All refusals come before the first change, which is how a false result leaves the editor
    // untouched.
    if (!editor.area || !std::holds_alternative<std::monostate>(editor.gesture) || editor.text_edit ||
        editor.watermark.input_text) {
        return false;
    }
    select_scope(editor);
    return true;
}

void editor_toggle_object_at(AnnotationEditor& editor, Point point, float tolerance) {
    if (!editor_commit_gesture(editor)) return;
    const GroupPath scope = editor_current_scope(editor);
    const auto& entries = editor.document.entries;
    // Searched from the back because later entries lie on top. Objects outside the current scope
    // are passed over, even when they cover the point.
    const auto hit = std::find_if(entries.rbegin(), entries.rend(), [&](const DocumentEntry& e) {
        return object_group_path_starts_with(e, scope) &&
               annotation_hit_test(e.object, point, tolerance, true);
    });
    // A miss keeps the tool and the selection as they are.
    if (hit == entries.rend()) return;
    std::vector<ObjectId> selection = editor_selection_ids(editor);
    const std::vector<ObjectId> unit = selection_ids_in_scope(editor, {hit->id});
    // The object hit decides for its whole unit. With 1, 2 and 3 selected and 2 and 3 grouped, a
    // click on 2 leaves only 1; a click on a loose 4 gives 1, 2, 3, 4 with 4 as the primary
    // object.
    if (std::find(selection.begin(), selection.end(), hit->id) != selection.end()) {
        std::erase_if(selection, [&](ObjectId id) {
            return std::find(unit.begin(), unit.end(), id) != unit.end();
        });
    } else {
        selection.insert(selection.end(), unit.begin(), unit.end());
    }
    switch_to_edit_keeping_style(editor);
    select_list(editor, std::move(selection));
}

void editor_delete_selection(AnnotationEditor& editor) {
    editor_close_watermark_input(editor);
    // The gesture is ended rather than committed, so its unfinished result does not become a
    // history step of its own ahead of the deletion.
    editor_end_gesture(editor);
    std::vector<ObjectId> ids;
    if (editor.tool == Tool::Watermark) {
        if (editor.watermark.layer && editor_object_in_scope(editor, *editor.watermark.layer))
            ids.push_back(*editor.watermark.layer);
    } else {
        ids = editor_selection_ids(editor);
    }
    if (ids.size() == 1) {
        document_remove_object(editor.document, ids.front());
    } else if (ids.size() > 1) {
        // Several ids go into a single call so that one undo brings them all back. With no ids
        // neither branch runs, but the clean-up below still does.
        document_apply_object_changes(editor.document, {}, ids, {});
    }
    // The deletion may have emptied the group that the scope points into, so the scope is checked
    // again before the selection is cleared.
    editor_revalidate_scope(editor);
    editor_clear_selection(editor);
    // Skipped when the watermark state was already synced for this document stamp.
    if (editor.document.change_stamp != editor.watermark_synced_stamp) {
        editor_sync_watermark_state(editor, std::nullopt);
    }
    ++editor.change_counter;
}

void editor_nudge_selection(AnnotationEditor& editor, float dx, float dy) {
    // A running move, resize or turn holds copies made from its start state: the nudge moves the
    // copies only. The start state is what the gesture measures from and what Esc returns to.
    if (auto* transform = std::get_if<TransformGesture>(&editor.gesture)) {
        for (auto& item : transform->copies) annotation_translate(item.second, dx, dy);
        ++editor.change_counter;
        return;
    }
    if (auto* single = std::get_if<ObjectGesture>(&editor.gesture)) {
        annotation_translate(single->working, dx, dy);
        ++editor.change_counter;
        return;
    }
    // With no transform or single-object gesture running, the shift is applied to the edit targets
    // themselves.
    editor_change_targets(editor,
                          [&](AnnotationObject& object) { annotation_translate(object, dx, dy); });
}

void editor_duplicate_selection(AnnotationEditor& editor) {
    if (!editor_commit_gesture(editor)) return;
    // Pending text is committed before copying, so the duplicates are made after the edit has been
    // settled.
    editor_commit_text_edit(editor);
    std::vector<ObjectId> copies = editor_duplicate(editor);
    // When nothing was copied the previous selection stays.
    if (copies.empty()) return;
    select_list(editor, std::move(copies));
}

void editor_order_selection(AnnotationEditor& editor, bool front) {
    if (!editor_commit_gesture(editor)) return;
    const std::uint64_t before = editor.document.revision;
    editor_arrange(editor, front);
    // Arranging may change nothing, for instance when the selection is already in front; the
    // revision tells whether it did.
    if (editor.document.revision != before) ++editor.change_counter;
}

std::optional<std::size_t> editor_has_selected_node(const AnnotationEditor& editor) {
    // The stored node can outlive what it was picked on, so it counts only while its object is
    // still the single selected one, is a Polyline and has that many points: of 4 points, index 3
    // is valid and 4 is not.
    if (!editor.selected_node || editor.multi_selection.size() >= 2 || !editor.selected ||
        editor.selected_node->first != *editor.selected) {
        return std::nullopt;
    }
    const AnnotationObject* object = document_find_object(editor.document, *editor.selected);
    if (object == nullptr || object->tool != Tool::Polyline ||
        editor.selected_node->second >= object->points.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(editor.selected_node->second);
}

bool editor_delete_node(AnnotationEditor& editor) {
    if (auto* polyline = std::get_if<PolylineGesture>(&editor.gesture)) {
        auto& points = polyline->object.points;
        // The last point is the loose end that is still being placed, so the one before it is
        // removed: A, B, end becomes A, end. With two points left nothing is removed, yet the key
        // counts as used and does not go on to delete something else.
        if (points.size() > 2) {
            points.erase(points.end() - 2);
            ++editor.change_counter;
        }
        return true;
    }
    const auto node = editor_has_selected_node(editor);
    if (!node || !editor_commit_gesture(editor)) return false;
    // Looked up only after the commit, which may have changed the document.
    const AnnotationObject* stored = document_find_object(editor.document, *editor.selected);
    if (stored == nullptr || stored->points.size() <= 2) return false;
    AnnotationObject copy = *stored;
    copy.points.erase(copy.points.begin() + static_cast<std::ptrdiff_t>(*node));
    // Going from 3 points to 2 leaves a line that encloses no area, so the fill is switched off,
    // in the working style as well to keep both in step.
    if (copy.points.size() < 3) {
        copy.style.filled = false;
        editor.working_style.filled = false;
    }
    store_polyline(editor, *stored, std::move(copy), std::nullopt);
    return true;
}

bool editor_pick_node(AnnotationEditor& editor, Point point, float tolerance) {
    if (std::holds_alternative<PolylineGesture>(editor.gesture)) {
        // The press is handed to the polyline being placed before it is committed, so the
        // double-click position is handled like an ordinary click.
        editor_pointer_down(editor, point, tolerance);
        editor_commit_gesture(editor);
        return true;
    }
    const AnnotationObject* polyline = single_polyline(editor);
    if (polyline == nullptr) return false;
    const ObjectId id = *editor.selected;
    // Nodes are tested before segments: close to a node the segment is within tolerance too, and a
    // double-click there should select the node instead of adding another beside it.
    if (const auto node = object_node_at(*polyline, point, tolerance)) {
        editor_end_gesture(editor);
        editor.selected_node = std::pair{id, std::uint64_t{*node}};
        ++editor.change_counter;
        return true;
    }
    const auto insertion = polyline_insertion_point(*polyline, point, tolerance);
    if (!insertion) return false;
    editor_end_gesture(editor);
    // The id is looked up again after the gesture has ended, instead of relying on the earlier
    // pointer.
    AnnotationObject copy = *document_find_object(editor.document, id);
    annotation_insert_point(copy, insertion->first, insertion->second);
    // The index of the new point is also passed as the node to select, so it can be worked on
    // right away.
    store_polyline(editor, *document_find_object(editor.document, id), std::move(copy),
                   insertion->first);
    return true;
}

PendingFinish editor_finish_pending_for_action(AnnotationEditor& editor, bool wanted, bool busy) {
    if (!wanted || std::holds_alternative<std::monostate>(editor.gesture)) return PendingFinish::Nothing;
    // Other gestures are dropped even when `busy` is set; only a polyline is kept for later.
    if (!std::holds_alternative<PolylineGesture>(editor.gesture)) {
        editor_end_gesture(editor);
        return PendingFinish::Ended;
    }
    // The commit stands last in the condition, so a busy host or an open text edit refuses before
    // the polyline is touched.
    if (busy || editor.text_edit || !editor_commit_gesture(editor)) return PendingFinish::Refused;
    return PendingFinish::PolylineCommitted;
}

} // namespace brivanta::annotation
