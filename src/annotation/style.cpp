#include "annotation/style.hpp"

#include "annotation/style_fields.hpp"

namespace brivanta::annotation {

bool annotation_style_equals(const AnnotationStyle& a, const AnnotationStyle& b) {
    // std::array's == on floats is numeric element by element, which is the rule wanted here.
    bool equal = true;
    for_each_style_field([&](const auto& field) { equal = equal && field.place.of(a) == field.place.of(b); });
    return equal;
}

float style_adjustable_radius(Tool tool, const AnnotationStyle& style) {
    if (tool == Tool::Mosaic || tool == Tool::Blur) return style.effect_radius;
    if (tool == Tool::Rectangle && style.rectangle_radii) return (*style.rectangle_radii)[0];
    return style.radius;
}

}  // namespace brivanta::annotation
