#include "toolbar/editor_property_row.hpp"

#include "annotation/document.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/selection.hpp"
#include "annotation/text/format.hpp"
#include "toolbar/parameter_control.hpp"

namespace brivanta::toolbar {

namespace {

using annotation::Tool;

bool radius_capable_tool(Tool tool) {
    return tool == Tool::Rectangle || tool == Tool::Mosaic || tool == Tool::HighlighterRect || tool == Tool::Blur ||
           tool == Tool::Spotlight;
}

}  // namespace

PropertyBarRequest property_bar_request(const annotation::AnnotationEditor& editor) {
    const auto ids = annotation::editor_selection_ids(editor);
    const auto* focused = annotation::editor_focused_object(editor);
    const Tool tool = focused ? focused->tool : editor.tool;
    auto request = measuring_request(tool, ids.size());
    request.selection_count = ids.size();
    request.radius_capable_count = 0;
    for (const auto id : ids) {
        const auto* object = annotation::document_find_object(editor.document, id);
        if (object && radius_capable_tool(object->tool)) ++request.radius_capable_count;
    }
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
    row.registry = std::move(registry);
    return row;
}

PropertyPopupState editor_property_popup_state(const annotation::AnnotationEditor& editor, PropertyRowState row) {
    PropertyPopupState state;
    state.current_tool = editor.tool;
    state.effective_tool = row.request.tool;
    state.parameter.tool = row.request.tool;
    state.parameter.style = editor.working_style;
    state.selection_count = row.request.selection_count;
    state.can_group = annotation::editor_can_group(editor);
    state.can_enter_group = annotation::editor_selection_group(editor).has_value();
    state.selection_has_group = annotation::editor_can_ungroup(editor);
    state.font_families = annotation::font_families();
    state.row = std::move(row);
    return state;
}

std::optional<annotation::AnnotationStyle> style_with_parameter(const annotation::AnnotationEditor& editor,
                                                                const parameter_control::ParameterSpec& spec,
                                                                float value) {
    auto style = editor.working_style;
    parameter_control::apply_parameter_to_style(spec, style, value);
    if (annotation::annotation_style_equals(style, editor.working_style)) return std::nullopt;
    return style;
}

}  // namespace brivanta::toolbar
