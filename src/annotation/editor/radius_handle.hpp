#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "annotation/editor/style_application.hpp"

namespace brivanta::annotation {

// Corner-radius handles: four small handles inside the corners of a single selected object with
// an adjustable radius; dragging one along its corner's diagonal changes the radius.

struct RadiusHandle {
    std::uint64_t corner = 0; // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left
    Point position;           // document pixels, turned with the object
};

// The radius of corner 0-3 as the handles see it.
float object_corner_radius(const AnnotationObject& object, std::uint64_t corner);

// The four handles at handle size `x` (the hit tolerance), or none when the object has no
// adjustable radius, is too small, or a handle would crowd a box handle or another one.
std::vector<RadiusHandle> radius_handle_positions(const AnnotationObject& object, float x);

// The pointer's travel from `press` to `current` along the corner's inward diagonal, measured in
// the object's unrotated frame; 0 when not finite.
float radius_drag_delta(std::uint64_t corner, const AnnotationObject& object, Point press,
                        Point current);

// The corner's radius after a drag of `distance`: never below 0, and at most half the shorter
// side and 50, unless the radius already was larger.
float radius_drag_value(const AnnotationObject& object, std::uint64_t corner, float distance);

// Writes a dragged corner's radius into the object: one corner of a Rectangle with per-corner
// radii, the common radius otherwise (the effect radius of Mosaic and Blur).
void annotation_set_corner_radius(AnnotationObject& object, std::uint64_t corner, float radius);

// A four-corner edit of a style (see `apply_corner_radius_edit`).
inline AnnotationStyle style_apply_corner_edit(const AnnotationStyle& style,
                                               const CornerRadiusEdit& edit) {
    return apply_corner_radius_edit(style, edit);
}

// The radius step of a style; a Rectangle with per-corner radii steps each corner by itself.
AnnotationStyle step_corner_radius(const AnnotationStyle& style, Tool tool, std::int32_t step);

// The text state of the four-corner control.
struct CornerRadiusInput {
    std::array<std::string, 4> texts;
    std::uint64_t selected = 0;
    bool linked = true;
    bool changed = false;
};

void corner_input_set_text(CornerRadiusInput& input, const std::string& text);
void corner_input_set_linked(CornerRadiusInput& input, bool linked);

} // namespace brivanta::annotation
