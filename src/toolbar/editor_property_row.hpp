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

// The editor's radius summary as the radius control reads it.
parameter_control::RadiusSummary radius_summary(const annotation::AnnotationEditor& editor);

// The row's state for the editor's working style and selection, with the radius summary when the
// selection or the tool takes a radius.
PropertyRowState editor_property_row_state(const annotation::AnnotationEditor& editor, OpenPopup popup, bool light,
                                           SharedCentreRegistry registry);

// The popup state for the row's state (from `editor_property_row_state`); for the Radius popup
// with the editor's radius summary and the four corner fields of the selected rectangles. The
// caller adds its colour picker and compaction level.
PropertyPopupState editor_property_popup_state(const annotation::AnnotationEditor& editor, PropertyRowState row);

// A committed value of the parameter control applied to the editor as one step: the radius
// through the editor's radius edits (the four corners when the control hands corner values),
// every other value as a style change. True when something changed; an error when the editor
// refuses (a stale selection, a radius out of range).
using ParameterCommit = core::Result<bool>;
ParameterCommit apply_parameter_commit(annotation::AnnotationEditor& editor,
                                       const parameter_control::ParameterSpec& spec, float value,
                                       const std::optional<parameter_control::CornerRadiusResult>& corners);

}  // namespace brivanta::toolbar
