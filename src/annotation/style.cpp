#include "annotation/style.hpp"

namespace brivanta::annotation {

namespace {

bool text_style_equals(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.italic == b.italic && a.underline == b.underline &&
           a.strike == b.strike && a.alignment == b.alignment && a.outline == b.outline &&
           a.outline_color == b.outline_color && a.outline_width == b.outline_width &&
           a.background == b.background && a.background_color == b.background_color &&
           a.background_opacity == b.background_opacity && a.background_radius == b.background_radius;
}

}  // namespace

bool annotation_style_equals(const AnnotationStyle& a, const AnnotationStyle& b) {
    // std::array's == on floats is numeric element by element, which is the rule wanted here.
    return a.color == b.color && a.width == b.width && a.block_size == b.block_size &&
           a.opacity == b.opacity && a.filled == b.filled && a.radius == b.radius &&
           a.rectangle_radii == b.rectangle_radii && a.effect_radius == b.effect_radius &&
           a.font_size == b.font_size && a.bold == b.bold && text_style_equals(a.text, b.text) &&
           a.arrow_head == b.arrow_head && a.arrow_start == b.arrow_start &&
           a.arrow_end == b.arrow_end && a.dashed == b.dashed && a.pencil_smooth == b.pencil_smooth &&
           a.polyline_smooth == b.polyline_smooth && a.highlighter_blend == b.highlighter_blend &&
           a.highlighter_shape == b.highlighter_shape;
}

}  // namespace brivanta::annotation
