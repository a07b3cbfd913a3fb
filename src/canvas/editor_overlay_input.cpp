/*
 * Copies what the overlays need out of the editor into one value, which holds its own objects and
 * so stays usable when the editor changes. Fields that the editor has nothing for keep their empty
 * defaults.
 */
#include "canvas/editor_overlay_input.hpp"

#include <variant>

#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/selection.hpp"
#include "canvas/editor_queries.hpp"

namespace brivanta::canvas {
namespace {

std::optional<FocusedObject> focused_object(const annotation::AnnotationEditor& editor) {
    const auto* object = annotation::editor_focused_object(editor);
    if (object == nullptr) return std::nullopt;
    FocusedObject focused{*object, std::nullopt};
    // A node selected on an object other than the selected one is dropped, so its index is never
    // applied to the wrong points.
    if (editor.selected_node && editor.selected && editor.selected_node->first == *editor.selected)
        focused.selected_node = static_cast<std::size_t>(editor.selected_node->second);
    return focused;
}

}  // namespace

EditingOverlayInput editor_overlay_input(const annotation::AnnotationEditor& editor, float ratio, float tolerance) {
    EditingOverlayInput in;
    in.ratio = ratio;
    in.marquee = editor_marquee_rect(editor);
    const auto editing_id = editor.text_edit ? std::optional(editor.text_edit->id) : std::nullopt;
    // Without a text edit editing_id is empty and differs from every hovered id.
    if (editor.hovered && editor.hovered != editing_id) {
        // An id that the document does not find adds no outline.
        if (const auto* hovered = annotation::document_find_object(editor.document, *editor.hovered)) in.hovered.push_back(*hovered);
    }
    in.focused = focused_object(editor);
    in.selected_count = annotation::editor_selection_ids(editor).size();
    in.selection_bounds = annotation::editor_selection_bounds(editor);
    if (const auto corner = editor_dragged_corner(editor)) {
        in.radius_drag = static_cast<std::uint32_t>(*corner);
        // This get cannot throw: a dragged corner is reported only while the gesture holds an
        // ObjectGesture.
        in.pending_copy = std::get<annotation::ObjectGesture>(editor.gesture).working;
    }
    // The tolerance both places the handles and serves as their hit radius.
    for (const auto& handle : annotation::editor_radius_handles(editor, tolerance))
        in.radius_handles.push_back({static_cast<std::uint32_t>(handle.corner), handle.position, tolerance});
    // Every object of the editor turns: the editor offers the handle for any selection.
    if (const auto rotation = annotation::editor_rotation_handle(editor, tolerance)) {
        in.rotation = RotationHandle{rotation->edge, rotation->handle};
        in.rotation_allowed = true;
    }
    if (editor.text_edit) in.text_edit = editor.text_edit->object;
    return in;
}

}  // namespace brivanta::canvas
