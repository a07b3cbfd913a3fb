#pragma once

#include "annotation/editor/editor.hpp"
#include "toolbar/capture_properties.hpp"
#include "toolbar/property_popups.hpp"

// The property row and its popups over an annotation editor, as every window that edits
// annotations hosts them (the capture window's bars, a pin's property bar): the request the row is
// built for, the row's state and the popup state read from the editor.
namespace brivanta::toolbar {

// The request the property row of the shown tool is built for, from the editor's selection: the
// focused object's tool, else the current tool, with the selection's count.
PropertyBarRequest property_bar_request(const annotation::AnnotationEditor& editor);

// The row's state for the editor's working style and selection.
PropertyRowState editor_property_row_state(const annotation::AnnotationEditor& editor, OpenPopup popup, bool light,
                                           SharedCentreRegistry registry);

// The popup state for the row's state (from `editor_property_row_state`); the caller adds its
// colour picker and compaction level.
PropertyPopupState editor_property_popup_state(const annotation::AnnotationEditor& editor, PropertyRowState row);

// The working style with a committed parameter value; none when it does not change the style.
std::optional<annotation::AnnotationStyle> style_with_parameter(const annotation::AnnotationEditor& editor,
                                                                const parameter_control::ParameterSpec& spec,
                                                                float value);

}  // namespace brivanta::toolbar
