#include "annotation/style.hpp"

#include <algorithm>
#include <cmath>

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

float style_adjustable_radius(Tool tool, const AnnotationStyle& style) {
    if (tool == Tool::Mosaic || tool == Tool::Blur) return style.effect_radius;
    if (tool == Tool::Rectangle && style.rectangle_radii) return (*style.rectangle_radii)[0];
    return style.radius;
}

WidthRange preset_width_range(Tool tool) {
    if (tool == Tool::Spotlight) return {0.0F, 512.0F};
    if (tool == Tool::LocalFill) return {1.0F, 50.0F};
    return {};
}

namespace {

bool within(float value, float lo, float hi) { return std::isfinite(value) && value >= lo && value <= hi; }

template <class T> void keep_if(T& field, const T& fallback, bool valid) {
    if (!valid) field = fallback;
}

}  // namespace

AnnotationStyle sanitize_tool_preset(Tool tool, const AnnotationStyle& style,
                                     const AnnotationStyle& fallback, std::uint64_t font_families) {
    constexpr std::uint32_t kColourLimit = 0x1000000;
    constexpr float kRadiusLimit = 2048.0F;
    AnnotationStyle s = style;
    const AnnotationStyle& f = fallback;
    const WidthRange width = preset_width_range(tool);
    keep_if(s.color, f.color, s.color < kColourLimit);
    keep_if(s.text.outline_color, f.text.outline_color, s.text.outline_color < kColourLimit);
    keep_if(s.text.background_color, f.text.background_color, s.text.background_color < kColourLimit);
    keep_if(s.block_size, f.block_size, s.block_size >= 2 && s.block_size <= 128);
    keep_if(s.width, f.width, within(s.width, width.min, width.max));
    keep_if(s.opacity, f.opacity, within(s.opacity, 0.0F, 1.0F));
    keep_if(s.text.background_opacity, f.text.background_opacity, within(s.text.background_opacity, 0.0F, 1.0F));
    keep_if(s.radius, f.radius, within(s.radius, 0.0F, kRadiusLimit));
    keep_if(s.text.background_radius, f.text.background_radius, within(s.text.background_radius, 0.0F, kRadiusLimit));
    keep_if(s.font_size, f.font_size, within(s.font_size, 1.0F, 1024.0F));
    keep_if(s.text.outline_width, f.text.outline_width, within(s.text.outline_width, 0.0F, 128.0F));
    keep_if(s.text.font, f.text.font, s.text.font.index == 0 || s.text.font.index < font_families);
    if (tool != Tool::Rectangle) {
        s.rectangle_radii.reset();
    } else if (s.rectangle_radii &&
               !std::all_of(s.rectangle_radii->begin(), s.rectangle_radii->end(),
                            [](float r) { return within(r, 0.0F, kRadiusLimit); })) {
        s.rectangle_radii = f.rectangle_radii;
    }
    const bool effect_tool = tool == Tool::Mosaic || tool == Tool::Blur;
    keep_if(s.effect_radius, f.effect_radius, effect_tool && within(s.effect_radius, 0.0F, kRadiusLimit));
    return s;
}

}  // namespace brivanta::annotation
