/*
 * Carries out the editor's whole-document operations on one shared `AnnotationEditor`, whose
 * gesture variant is idle when it holds `std::monostate`. Undo, redo, retract and clear follow one
 * path: close the watermark input, end the gesture, discard the text edit and multi-selection,
 * change the document, then bring scope, selection and watermark back in line with it. Switching
 * tools instead commits most pending work before the new tool's style is loaded. Gestures work on
 * copies, so abandoning one needs no document change.
 */
#include "annotation/editor/operations.hpp"

#include <utility>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/render_list.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/history.hpp"

namespace brivanta::annotation {

namespace {

bool is_idle(const AnnotationEditor& editor) {
    return std::holds_alternative<std::monostate>(editor.gesture);
}

// Lets `editor_set_tool` abandon an unfinished arrow in either gesture form, where other gestures
// go on to the commit.
bool draws_arrow(const PendingGesture& gesture) {
    if (std::holds_alternative<ArrowSecondClickGesture>(gesture)) return true;
    const auto* draw = std::get_if<DrawGesture>(&gesture);
    return draw != nullptr && draw->object.tool == Tool::Arrow;
}

// What undo, redo, retract and clear settle before they touch the history.
void settle_for_history(AnnotationEditor& editor) {
    // The open text edit is discarded here, whereas `editor_set_tool` and `editor_reset_for_area`
    // commit it.
    editor.pointer_moved = false;
    editor_discard_text_edit(editor);
    editor.multi_selection.clear();
}

void sync_watermark_if_stale(AnnotationEditor& editor) {
    if (editor.document.change_stamp == editor.watermark_synced_stamp) return;
    editor_sync_watermark_state(editor, std::nullopt);
    ++editor.change_counter;
}

// After the history moved: the scope, the tools' looks and the watermark follow the document.
void refresh_after_history_move(AnnotationEditor& editor) {
    // The smart mosaic look is adopted while the old selection is still set, the spotlight look
    // only after it is gone. Keep this order, since both calls receive the whole editor and can
    // read the selection.
    editor_revalidate_scope(editor);
    editor_adopt_smart_mosaic_look(editor);
    editor.selected.reset();
    editor.selected_node.reset();
    editor_adopt_spotlight_look(editor);
    sync_watermark_if_stale(editor);
}

} // namespace

// An unknown id returns before anything changes, so even a gesture already pending stays.
void editor_begin_object_gesture(AnnotationEditor& editor, ObjectId id, Point start,
                                 const ObjectGrip& grip) {
    const AnnotationObject* stored = document_find_object(editor.document, id);
    if (stored == nullptr) return;
    // A copy, so the gesture edits its own object while the document keeps the stored one.
    const AnnotationObject object = *stored;
    editor.working_style = object.style;
    editor.selected = id;
    editor.selected_node.reset();
    const auto* node = std::get_if<ObjectHandleDrag>(&grip);
    if (object.tool == Tool::Polyline && node != nullptr) editor.selected_node = {id, node->handle};
    ObjectGesture gesture;
    gesture.grip = grip;
    gesture.working = object;
    gesture.start_style = object.style;
    // Kept unchanged beside `working`, so that `editor_end_gesture` can take the radii from before
    // the drag back into the working style.
    gesture.start_object = object;
    gesture.id = id;
    gesture.start = start;
    editor.gesture = std::move(gesture);
}

bool editor_end_gesture(AnnotationEditor& editor) {
    if (const auto* drag = std::get_if<AreaDragGesture>(&editor.gesture)) {
        // The area is changed live during its drag, so abandoning puts the starting one back. This
        // branch leaves `lasso_result` alone.
        editor.area = drag->start_area;
    } else {
        // A finished lasso counts as pending work: with an idle gesture, a lasso result makes the
        // call return true, and without one it returns false.
        const bool dropped_lasso = editor.lasso_result.has_value();
        editor.lasso_result.reset();
        const PendingGesture gesture = std::exchange(editor.gesture, std::monostate{});
        if (std::holds_alternative<std::monostate>(gesture)) {
            if (!dropped_lasso) return false;
            ++editor.change_counter;
            return true;
        }
        if (const auto* object = std::get_if<ObjectGesture>(&gesture)) {
            style_take_object_radii(editor.working_style, object->start_object);
        } else if (std::holds_alternative<TransformGesture>(gesture) && editor.selected) {
            // The selected id may no longer be in the document, in which case the working style
            // stays as it is.
            if (const AnnotationObject* primary =
                    document_find_object(editor.document, *editor.selected)) {
                style_take_object_radii(editor.working_style, *primary);
            }
        }
    }
    // Needed for the area drag, which still sits in the variant; `drag` points into it, so the
    // area had to be copied out first.
    editor.gesture = std::monostate{};
    ++editor.change_counter;
    return true;
}

void editor_set_tool(AnnotationEditor& editor, Tool tool) {
    // Saved now because the selection is cleared before the watermark sync at the end needs it.
    const std::optional<ObjectId> primary_before = editor.selected;
    editor_close_watermark_input(editor);
    // Read before the tool and working style change, since SmartMosaic and LocalFill take over the
    // effect of the tool being left.
    const EffectChoice carried = editor_effect_style(editor);
    const bool leaving_lasso = editor.tool == Tool::Lasso && tool != Tool::Lasso;
    if (draws_arrow(editor.gesture) || leaving_lasso) editor_end_gesture(editor);
    // `editor_end_gesture` keeps the lasso when it cancels an area drag, so it may still have to
    // be dropped here.
    if (leaving_lasso && editor.lasso_result) {
        editor.lasso_result.reset();
        ++editor.change_counter;
    }
    // A refused commit leaves the old tool active.
    if (!editor_commit_gesture(editor)) return;
    editor_commit_text_edit(editor);
    editor_revalidate_scope(editor);
    // The old tool's style must be stored before `editor.tool` is overwritten, as that is the key
    // it is filed under.
    if (tool_remembers_style(editor.tool))
        editor.tool_styles[editor.tool] = editor_tool_style(editor);
    editor.tool = tool;
    if (tool == Tool::Crop || tool == Tool::Watermark || tool == Tool::Lasso ||
        tool == Tool::SmartMosaic) {
        editor_drop_group_scope(editor);
    }
    ++editor.change_counter;
    switch (tool) {
    // These tools return before the style lookup below, so the working style carries over
    // unchanged.
    case Tool::Crop:
    case Tool::Lasso:
    case Tool::Edit:
        editor_clear_selection(editor);
        return;
    case Tool::SmartMosaic: {
        // Coming from BlurBrush gives Blur; any carried tool other than the two blur ones gives
        // Mosaic. The carried style is used in both cases.
        const bool blur = carried.tool == Tool::Blur || carried.tool == Tool::BlurBrush;
        editor.smart_mosaic_effect = {blur ? Tool::Blur : Tool::Mosaic, carried.style};
        editor.working_style = carried.style;
        editor_clear_selection(editor);
        return;
    }
    case Tool::Mosaic:
    case Tool::Blur:
        editor.effect_brush = false;
        break;
    case Tool::MosaicBrush:
    case Tool::BlurBrush:
        editor.effect_brush = true;
        break;
    case Tool::LocalFill:
        // LocalFill follows the carried effect: an area effect turns the brush off, a brush effect
        // turns it on, and any other tool leaves the flag as it was.
        if (carried.tool == Tool::Mosaic || carried.tool == Tool::Blur) editor.effect_brush = false;
        if (carried.tool == Tool::MosaicBrush || carried.tool == Tool::BlurBrush)
            editor.effect_brush = true;
        break;
    default:
        break;
    }
    // A tool with no stored style starts from its default.
    const auto remembered = editor.tool_styles.find(tool);
    editor.working_style =
        remembered != editor.tool_styles.end() ? remembered->second : tool_default_style(tool);
    if (tool == Tool::Spotlight) editor_adopt_spotlight_look(editor);
    editor_clear_selection(editor);
    if (tool == Tool::Watermark) editor_sync_watermark_state(editor, primary_before);
}

void editor_reset_for_area(AnnotationEditor& editor, std::optional<EditorRect> area) {
    // Ending an area drag first restores its starting area, so the comparison below is against the
    // area from before the drag.
    editor_end_gesture(editor);
    editor_commit_text_edit(editor);
    editor.multi_selection.clear();
    // Must precede the assignment; the crop mask survives when the area is the same.
    if (area != editor.area) document_drop_crop_mask(editor.document);
    editor.area = area;
    editor_set_tool(editor, Tool::Crop);
    editor.selected.reset();
}

void editor_update_smart_mosaic_area(AnnotationEditor& editor, std::optional<EditorRect> area) {
    if (editor.tool != Tool::SmartMosaic) return;
    editor_end_gesture(editor);
    if (area != editor.area) document_drop_crop_mask(editor.document);
    editor.area = area;
}

core::Result<bool> editor_apply_area_size(AnnotationEditor& editor, const EditorRect& expected,
                                          const EditorRect& new_area) {
    // Guards against a size typed for an area that has changed since the input was opened.
    if (editor.area != expected) {
        return core::Error::bad_input(
            {"选区已改变，请重新打开尺寸输入", "Selection changed; reopen the size input"});
    }
    if (!area_fits_canvas(new_area, editor.canvas)) {
        return core::Error::bad_input(
            {"选区必须完整位于桌面内，宽高须大于 0",
             "Selection must fit the desktop with positive width and height"});
    }
    if (!editor_is_calm(editor) || editor_pending_local_fill(editor)) {
        return core::Error::bad_input(
            {"请先完成当前编辑，再调整选区尺寸",
             "Finish the current edit before changing the selection size"});
    }
    // An unchanged size is a success with the value false, and the crop mask stays.
    if (editor.area == new_area) return false;
    document_drop_crop_mask(editor.document);
    editor.area = new_area;
    ++editor.change_counter;
    return true;
}

void editor_undo(AnnotationEditor& editor) {
    editor_close_watermark_input(editor);
    // Asked before `editor_end_gesture`, which would clear both signs of a lasso.
    const bool lasso =
        std::holds_alternative<LassoGesture>(editor.gesture) || editor.lasso_result.has_value();
    editor_end_gesture(editor);
    if (lasso) return; // the undo only took the lasso back
    settle_for_history(editor);
    editor.document.merge_key = std::monostate{};
    document_undo(editor.document);
    refresh_after_history_move(editor);
}

void editor_redo(AnnotationEditor& editor) {
    editor_close_watermark_input(editor);
    // Unlike undo, redo does not stop after dropping a lasso but goes on to the history.
    editor_end_gesture(editor);
    settle_for_history(editor);
    editor.document.merge_key = std::monostate{};
    if (!editor.document.redo_stack.empty()) document_redo(editor.document);
    refresh_after_history_move(editor);
}

bool editor_retract_command(AnnotationEditor& editor, const HistoryCommand& command) {
    const auto newest_is = [&] {
        const auto& undo = editor.document.undo_stack;
        return !undo.empty() && history_command_equals(undo.back(), command);
    };
    if (!newest_is()) return false;
    editor_close_watermark_input(editor);
    editor_end_gesture(editor);
    settle_for_history(editor);
    // Asked again because the settling calls above can change the editor; the history is touched
    // only if the command is still the newest step.
    if (newest_is()) {
        AnnotationDocument& document = editor.document;
        document.merge_key = std::monostate{};
        // Moved out first, since `pop_back` destroys the element.
        const HistoryCommand taken = std::move(document.undo_stack.back());
        document.undo_stack.pop_back();
        document_apply_command(document, taken, Direction::backward);
        // The command never enters the redo stack, and steps undone earlier are dropped with it.
        document.redo_stack.clear();
    }
    refresh_after_history_move(editor);
    return true;
}

bool editor_apply_lasso(AnnotationEditor& editor) {
    if (!editor.lasso_result || editor.text_edit) return false;
    // Leaves `lasso_result` empty, so a second call without a new lasso returns false.
    std::optional<LassoMask> mask = std::exchange(editor.lasso_result, std::nullopt);
    document_set_crop_mask(editor.document, std::move(mask));
    ++editor.change_counter;
    return true;
}

void editor_clear_lasso(AnnotationEditor& editor) {
    editor_end_gesture(editor);
    editor.lasso_result.reset();
    document_set_crop_mask(editor.document, std::nullopt);
    ++editor.change_counter;
}

void editor_clear_objects(AnnotationEditor& editor) {
    editor_close_watermark_input(editor);
    editor_end_gesture(editor);
    editor.lasso_result.reset();
    settle_for_history(editor);
    const GroupPath scope = editor_current_scope(editor);
    if (scope.empty()) {
        document_clear(editor.document);
    } else {
        // The ids are collected before the removal alters the entries. The prefix test takes in
        // nested groups: scope {1} also matches an object at {1, 2}. One call then removes them
        // all.
        std::vector<ObjectId> members;
        for (const DocumentEntry& entry : editor.document.entries) {
            if (object_group_path_starts_with(entry, scope)) members.push_back(entry.id);
        }
        document_apply_object_changes(editor.document, {}, members, {});
    }
    editor_revalidate_scope(editor);
    editor.selected.reset();
    sync_watermark_if_stale(editor);
}

bool editor_straighten_arrow(AnnotationEditor& editor) {
    // Checked before the commit, so a multiple selection leaves a pending gesture untouched.
    if (editor_selection_ids(editor).size() > 1) return false;
    if (!editor_commit_gesture(editor) || !editor.selected) return false;
    const AnnotationObject* arrow = document_find_object(editor.document, *editor.selected);
    // Two points mean there is no bend to drop.
    if (arrow == nullptr || arrow->tool != Tool::Arrow || arrow->points.size() < 3) return false;
    AnnotationObject straight = *arrow;
    straight.points.resize(2);
    // Dropping points can shift the centre of the bounds, so the rotation is re-anchored with the
    // old centre. It is read from `arrow` before the stored object is replaced.
    annotation_reanchor_rotation(straight, rect_centre(annotation_bounds(*arrow)));
    document_replace_object(editor.document, *editor.selected, std::move(straight));
    ++editor.change_counter;
    return true;
}

// Only selects the object and adopts its style; no text edit is opened here. Each refusal leaves
// the editor unchanged.
bool editor_pick_text_object(AnnotationEditor& editor, ObjectId id) {
    const AnnotationObject* object = document_find_object(editor.document, id);
    if (object == nullptr || !editor_object_in_scope(editor, id) || editor.tool != Tool::Text ||
        !is_idle(editor) || editor.text_edit || object->tool != Tool::Text) {
        return false;
    }
    editor.working_style = object->style;
    editor.multi_selection.clear();
    editor.selected = id;
    return true;
}

} // namespace brivanta::annotation
