/*
 * Turns an annotation editor into the plain state that the property row and its popups draw, and
 * carries a committed parameter value back into the editor. Reading runs in one direction:
 * selection and focus give a request, the request decides whether radius facts are gathered for
 * the row state, and the popup state is built on top of a finished row state. The readers take the
 * editor as const; a commit is the one path that changes it, either as a style change or as a
 * radius edit.
 */
#include "toolbar/editor_property_row.hpp"

#include "annotation/document.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/radius_edit.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/text/format.hpp"
#include "text/font.hpp"
#include "toolbar/corner_radius_fields.hpp"
#include "toolbar/parameter_control.hpp"

namespace brivanta::toolbar {

namespace {

using annotation::Tool;

// A selected rectangle keeps radii of its own per corner.
bool separate_corners(const std::optional<annotation::CornerRadiusPanel>& panel) {
    // One rectangle with its own radii is enough for true, even if its four values are equal,
    // because only the presence of the optional is tested.
    if (!panel) return false;
    for (const auto& [id, style] : panel->rectangles)
        if (style.rectangle_radii) return true;
    return false;
}

// The working style with a committed parameter value; none when it does not change the style.
std::optional<annotation::AnnotationStyle> style_with_parameter(const annotation::AnnotationEditor& editor,
                                                                const parameter_control::ParameterSpec& spec,
                                                                float value) {
    // Works on a copy, so the editor stays untouched until the caller applies the result.
    // Comparing whole styles after the write means that committing 8 over a block size of 8 counts
    // as no change.
    auto style = editor.working_style;
    parameter_control::apply_parameter_to_style(spec, style, value);
    if (annotation::annotation_style_equals(style, editor.working_style)) return std::nullopt;
    return style;
}

}  // namespace

// `applicable` counts the entries that have a radius value and `selected` the whole selection, so
// three selected objects of which one has a radius give 1 and 3. parameter_spec_for needs both to
// tell an empty selection, where the tool decides, from a selection in which nothing takes a
// radius.
parameter_control::RadiusSummary radius_summary(const annotation::AnnotationEditor& editor) {
    const auto summary = annotation::editor_selection_style_summary(editor);
    parameter_control::RadiusSummary out;
    out.applicable = summary.values.size();
    out.selected = summary.selection_count;
    out.mixed = summary.mixed;
    out.value = summary.value;
    out.largest_allowed = summary.maximum;
    out.tool = summary.tool;
    return out;
}

PropertyBarRequest property_bar_request(const annotation::AnnotationEditor& editor) {
    const auto ids = annotation::editor_selection_ids(editor);
    const auto* focused = annotation::editor_focused_object(editor);
    const Tool tool = focused ? focused->tool : editor.tool;
    // Supplies the starting flags for the tool; the assignments below replace those that depend on
    // the real selection, so they must come after it.
    auto request = measuring_request(tool, ids.size());
    request.selection_count = ids.size();
    // The flags follow the objects themselves: a mosaic or blur painted over effect regions has
    // no corners, although its tool's objects usually do.
    request.radius_capable_count = 0;
    // An id without an object in the document is skipped, so the capable count can be lower than
    // selection_count.
    for (const auto id : ids) {
        const auto* object = annotation::document_find_object(editor.document, id);
        if (object && annotation::annotation_supports_radius(*object)) ++request.radius_capable_count;
    }
    // With no object or several selected, the flag keeps what measuring_request gave it.
    if (focused && ids.size() == 1) request.radius_capable = annotation::annotation_supports_radius(*focused);
    request.single_text = tool == Tool::Text && ids.size() == 1;
    request.single_arrow = tool == Tool::Arrow && ids.size() == 1;
    return request;
}

PropertyRowState editor_property_row_state(const annotation::AnnotationEditor& editor, OpenPopup popup, bool light,
                                           SharedCentreRegistry registry) {
    PropertyRowState row;
    row.light = light;
    row.popup = popup;
    row.request = property_bar_request(editor);
    row.style = editor.working_style;
    row.highlighter_straight = editor.working_style.highlighter_shape == annotation::HighlighterShape::Line;
    row.group_depth = annotation::editor_current_scope(editor).size();
    // One angle can describe one object only; for any other count the field keeps its default.
    if (const auto* focused = annotation::editor_focused_object(editor); focused && row.request.selection_count == 1)
        row.rotation = focused->rotation;
    // The layer is looked up by its id, and an id with no object behind it leaves the angle at its
    // default.
    if (editor.watermark.layer)
        if (const auto* layer = annotation::document_find_object(editor.document, *editor.watermark.layer))
            row.watermark_angle = layer->rotation;
    row.polyline_vertex_picked = editor.selected_node.has_value();
    // A path counts both when it is finished and while the lasso gesture is still drawing it.
    row.lasso_path_exists =
        editor.lasso_result.has_value() || std::holds_alternative<annotation::LassoGesture>(editor.gesture);
    row.smart_blur = editor.smart_mosaic_effect.tool == Tool::Blur || editor.smart_mosaic_effect.tool == Tool::BlurBrush;
    row.smart_block_size = editor.smart_mosaic_effect.style.block_size;
    row.effect_brush = editor.effect_brush;
    // The stored name stays the design's ("Microsoft YaHei UI", a font Linux does not have); the
    // bar shows the installed family the text is drawn in.
    row.font_name = text::matched_font_family(annotation::font_family_name_at(editor.working_style.text.font.index));
    // Both flags are tested because radius_capable can be false for a multiple selection that
    // still holds objects with corners.
    if (row.request.radius_capable || row.request.radius_capable_count > 0) {
        const auto summary = radius_summary(editor);
        row.radius_mixed = summary.mixed;
        row.radius_value = summary.value;
        row.separate_corners = separate_corners(annotation::editor_corner_radius_panel(editor));
    }
    row.registry = std::move(registry);
    return row;
}

PropertyPopupState editor_property_popup_state(const annotation::AnnotationEditor& editor, PropertyRowState row) {
    PropertyPopupState state;
    // The two tools can differ: with Edit active and a text object focused, current_tool is Edit
    // and effective_tool is Text.
    state.current_tool = editor.tool;
    state.effective_tool = row.request.tool;
    state.parameter.tool = row.request.tool;
    state.parameter.style = editor.working_style;
    state.selection_count = row.request.selection_count;
    state.can_group = annotation::editor_can_group(editor);
    state.can_enter_group = annotation::editor_selection_group(editor).has_value();
    state.selection_has_group = annotation::editor_can_ungroup(editor);
    // The watermark popup turns the layer under editing; without one its chips have no target.
    state.watermark_editing = editor.watermark.layer &&
                              annotation::document_find_object(editor.document, *editor.watermark.layer) != nullptr;
    state.font_families = annotation::font_families();
    // The radius summary and corner fields are read for this popup alone; for other kinds they
    // stay empty.
    if (row.popup.kind == PopupKind::Radius) {
        state.parameter.radius = radius_summary(editor);
        if (const auto panel = annotation::editor_corner_radius_panel(editor)) {
            state.corners = parameter_control::new_corner_radius_fields(*panel);
            state.parameter.rectangle_largest_allowed = panel->maximum;
        }
    }
    // Moved last, because the lines above still read the row's request and popup.
    state.row = std::move(row);
    return state;
}

ParameterCommit apply_parameter_commit(annotation::AnnotationEditor& editor,
                                       const parameter_control::ParameterSpec& spec, float value,
                                       const std::optional<parameter_control::CornerRadiusResult>& corners) {
    if (spec.kind != PopupKind::Radius) {
        // An unchanged style returns false without calling the editor, so no edit is made for it.
        const auto style = style_with_parameter(editor, spec, value);
        if (style) annotation::editor_apply_style(editor, *style);
        return style.has_value();
    }
    // The radius goes through the editor's own radius edits: every selected object that takes a
    // radius (or the four corners of the selected rectangles), as one step.
    if (corners) {
        // The panel is read again from the current selection, so if the rectangles are gone by the
        // time of the commit, the result is an error and not an edit.
        const auto panel = annotation::editor_corner_radius_panel(editor);
        if (!panel) return core::Error::bad_input({"没有可调整圆角的矩形", "No rectangle corners to adjust"});
        annotation::CornerRadiusEdit edit;
        edit.corners = corners->values;
        // An empty `linked` means the link was not touched, and the edit's link field then keeps
        // its default.
        if (corners->linked)
            edit.link = *corners->linked ? annotation::CornerLink::Linked : annotation::CornerLink::Unlinked;
        return annotation::editor_apply_corner_radii(editor, *panel, edit);
    }
    // Reached only without corner values; `value` is not used when corners are given.
    return annotation::editor_set_adjustable_radius(editor, annotation::editor_selection_style_summary(editor), value);
}

}  // namespace brivanta::toolbar
