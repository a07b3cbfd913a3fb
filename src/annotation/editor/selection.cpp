/*
 * Answers questions about the current selection and starts or applies changes that treat it as a
 * whole. The group queries take the selected ids, find each one's document entry and reduce it to
 * its unit in the current scope, so that a whole group counts as one thing. Starting a transform
 * copies the selected objects into a gesture and leaves the document alone. The rotation reset
 * writes to the document instead, once a running gesture has been committed.
 */
#include "annotation/editor/selection.hpp"

#include <algorithm>
#include <set>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/history.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"

namespace brivanta::annotation {

namespace {

// Compared with `>`: a group clock of 0xFFFFFFFE still allows grouping, 0xFFFFFFFF no longer does.
constexpr std::uint64_t kLastGroupClock = 0xFFFFFFFE;
constexpr std::size_t kMaxGroupedObjects = 1024;

const DocumentEntry* entry_of(const AnnotationEditor& editor, ObjectId id) {
    const auto& entries = editor.document.entries;
    const auto it = std::find_if(entries.begin(), entries.end(),
                                 [&](const DocumentEntry& e) { return e.id == id; });
    return it == entries.end() ? nullptr : &*it;
}

// Empty both for an id that is not in the document and for an object that has no unit in `scope`;
// callers treat the two alike.
std::optional<ScopeUnit> unit_of(const AnnotationEditor& editor, ObjectId id, const GroupPath& scope) {
    const DocumentEntry* entry = entry_of(editor, id);
    return entry == nullptr ? std::nullopt : object_scope_unit(*entry, scope);
}

} // namespace

std::optional<Rect> editor_selection_bounds(const AnnotationEditor& editor) {
    const std::vector<SelectionItem> items = editor_selected_objects(editor);
    if (items.empty()) return std::nullopt;
    return selection_union_box(items);
}

EffectChoice editor_effect_style(const AnnotationEditor& editor) {
    // Tested before the focused object, so a focused Mosaic or Blur does not override the effect
    // while SmartMosaic is the tool.
    if (editor.tool == Tool::SmartMosaic) return editor.smart_mosaic_effect;
    if (const AnnotationObject* focused = editor_focused_object(editor)) {
        switch (focused->tool) {
        case Tool::Mosaic:
        case Tool::Blur:
        case Tool::MosaicBrush:
        case Tool::BlurBrush:
        case Tool::LocalFill:
            return {focused->tool, focused->style};
        default:
            break;
        }
    }
    return {editor.tool, editor.working_style};
}

bool editor_object_is_grouped(const AnnotationEditor& editor, ObjectId id) {
    const auto unit = unit_of(editor, id, editor_current_scope(editor));
    return unit && unit->is_group;
}

std::optional<GroupId> editor_selection_group(const AnnotationEditor& editor) {
    const std::vector<ObjectId> ids = editor_selection_ids(editor);
    if (ids.empty()) return std::nullopt;
    const GroupPath scope = editor_current_scope(editor);
    const auto first = unit_of(editor, ids.front(), scope);
    if (!first || !first->is_group) return std::nullopt;
    for (const ObjectId id : ids) {
        // Optionals are compared here, so an id without a unit differs from `first` and also ends
        // the search with no group.
        if (unit_of(editor, id, scope) != first) return std::nullopt;
    }
    return first->id;
}

bool editor_can_ungroup(const AnnotationEditor& editor) {
    return editor_is_calm(editor) && editor_selection_group(editor).has_value();
}

bool editor_can_group(const AnnotationEditor& editor) {
    if (!editor_is_calm(editor) || editor.document.group_clock > kLastGroupClock) return false;
    const std::vector<ObjectId> ids = editor_selection_ids(editor);
    if (ids.size() > kMaxGroupedObjects) return false;
    const GroupPath scope = editor_current_scope(editor);
    // A set, because members of one group share a unit: two objects of the same group give 1 and
    // cannot be grouped, that group plus a loose object gives 2 and can.
    std::set<ScopeUnit> units;
    for (const ObjectId id : ids) {
        const DocumentEntry* entry = entry_of(editor, id);
        // One object already nested kMaxGroupDepth levels deep refuses the whole selection, not
        // just itself.
        if (entry == nullptr || entry_group_path(*entry).size() >= kMaxGroupDepth) return false;
        if (const auto unit = object_scope_unit(*entry, scope)) units.insert(*unit);
    }
    return units.size() >= 2;
}

std::size_t editor_begin_selection_transform(AnnotationEditor& editor, Point press,
                                             SelectionTransform transform) {
    std::vector<SelectionItem> items = editor_selected_objects(editor);
    const auto primary = std::find_if(items.begin(), items.end(), [&](const SelectionItem& item) {
        return editor.selected && item.first == *editor.selected;
    });
    if (!items.empty()) {
        // Without a primary object among the items, the last one takes over, so `selected` and the
        // working style come from the same object.
        const SelectionItem& chosen = primary != items.end() ? *primary : items.back();
        editor.working_style = chosen.second.style;
        editor.selected = chosen.first;
    } else {
        editor.selected.reset();
    }
    editor.multi_selection.clear();
    for (const auto& item : items)
        editor.multi_selection.push_back(item.first);
    editor.selected_node.reset();
    const std::size_t count = items.size();
    // Start state and working copies begin equal, as do the start and current points. With nothing
    // selected the gesture is still set, holding empty lists, and the returned count is 0.
    editor.gesture = TransformGesture{items, items, press, press, transform};
    ++editor.change_counter;
    return count;
}

std::size_t editor_begin_move_selection(AnnotationEditor& editor, Point press,
                                        const std::optional<TransformOrigin>& origin) {
    if (origin)
        return editor_begin_selection_transform(editor, press,
                                                ResizeTransform{origin->handle, origin->box});
    return editor_begin_selection_transform(editor, press, MoveTransform{});
}

void editor_reset_selection_rotation(AnnotationEditor& editor) {
    // Committing first puts the result of a running gesture into the document, so the angles read
    // below are the final ones; if that fails nothing is turned.
    if (!editor_commit_gesture(editor)) return;
    if (editor.tool == Tool::Watermark) {
        rotate_watermark_object(editor, false, 0.0F);
        return;
    }
    std::vector<SelectionItem> items = editor_selected_objects(editor);
    if (items.empty()) return;
    // Each object turns by minus its own angle: one at 30 gets -30 and ends at 0, whatever the
    // others do. Using its own centre keeps it in place instead of swinging it around a shared
    // one.
    for (auto& [id, object] : items)
        annotation_rotate_about(object, rect_centre(annotation_bounds(object)), -object.rotation);
    document_replace_objects(editor.document, items, std::monostate{});
    ++editor.change_counter;
}

bool selection_hit(const AnnotationEditor& editor, Point point, float tolerance) {
    const std::vector<SelectionItem> items = editor_selected_objects(editor);
    // An empty selection gives false, as any_of does over an empty range.
    return std::any_of(items.begin(), items.end(), [&](const SelectionItem& item) {
        return annotation_hit_test(item.second, point, tolerance, true);
    });
}

} // namespace brivanta::annotation
