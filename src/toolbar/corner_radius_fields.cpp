/*
 * Copies the editor's corner-radius snapshot into the starting state of the input fields.
 */
#include "toolbar/corner_radius_fields.hpp"

namespace brivanta::parameter_control {

CornerRadiusInput new_corner_radius_fields(const annotation::CornerRadiusPanel& panel) {
    CornerRadiusInput fields;
    fields.opening = panel.corners;
    fields.mixed = panel.corner_mixed;
    fields.largest_allowed = panel.maximum;
    fields.rectangles = panel.rectangles.size();
    for (std::size_t corner = 0; corner < 4; ++corner) {
        // A mixed corner keeps its empty text, so no single radius is shown for rectangles that
        // differ; its number is still copied to opening.
        if (!panel.corner_mixed[corner]) fields.texts[corner] = format_parameter_value(panel.corners[corner]);
    }
    fields.linked = panel.linked == annotation::CornerLinkState::Linked;
    fields.selected = 0;
    fields.touched = false;
    return fields;
}

}  // namespace brivanta::parameter_control
