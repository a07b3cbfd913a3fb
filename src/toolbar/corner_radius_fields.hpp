#pragma once

#include "annotation/editor/radius_edit.hpp"
#include "toolbar/parameter_control.hpp"

namespace brivanta::parameter_control {

// The opening state of the four corner-radius value fields, from the editor's four-corner
// snapshot: the snapshot's radii, "no single value" marks, limit and rectangle count; one text per
// corner, the radius in its shortest decimal ("8", "8.5") or empty for a corner without a single
// value; linked while no rectangle has radii of its own (every corner then moves together); the
// first corner selected and nothing touched yet.
CornerRadiusInput new_corner_radius_fields(const annotation::CornerRadiusPanel& panel);

}  // namespace brivanta::parameter_control
