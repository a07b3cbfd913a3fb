#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "annotation/tool.hpp"

namespace brivanta::annotation {

// Enumerations of the style record; one byte each, numbers stored, append only.
enum class ArrowHead : std::uint8_t { Open = 0, Triangle = 1, Dart = 2 };
enum class HighlighterBlend : std::uint8_t { Alpha = 0, Multiply = 1 };
enum class HighlighterShape : std::uint8_t { Freehand = 0, Line = 1 };
enum class TextAlignment : std::uint8_t { Left = 0, Center = 1, Right = 2 };

// An index into the process's font family list; 0 is always the default family.
struct FontFamily {
    std::uint64_t index = 0;
    friend bool operator==(const FontFamily&, const FontFamily&) = default;
};

// Text attributes beyond size and weight. Colours are 0x00RRGGBB, lengths document pixels.
struct TextStyle {
    FontFamily font;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    TextAlignment alignment = TextAlignment::Left;
    bool outline = false;
    std::uint32_t outline_color = 0xFFFFFF;
    float outline_width = 3.0F;
    bool background = false;
    std::uint32_t background_color = 0xFFFFFF;
    float background_opacity = 0.85F;
    float background_radius = 4.0F;
};

// The one style record every tool uses; a tool reads what matters to it and carries the rest, so
// a style moved between tools loses nothing. The member defaults are the default style.
struct AnnotationStyle {
    std::uint32_t color = 0xFF4B5C;
    float width = 4.0F;
    std::uint32_t block_size = 16;
    float opacity = 1.0F;
    bool filled = false;
    float radius = 0.0F;
    // Top-left, top-right, bottom-right, bottom-left; replaces `radius` on rectangles when set.
    std::optional<std::array<float, 4>> rectangle_radii;
    float effect_radius = 0.0F;
    float font_size = 28.0F;
    bool bold = false;
    TextStyle text;
    ArrowHead arrow_head = ArrowHead::Open;
    bool arrow_start = false;
    bool arrow_end = true;
    bool dashed = false;
    bool pencil_smooth = true;
    bool polyline_smooth = false;
    HighlighterBlend highlighter_blend = HighlighterBlend::Alpha;
    HighlighterShape highlighter_shape = HighlighterShape::Freehand;
};

inline AnnotationStyle default_annotation_style() { return {}; }

// Value-by-value equality over the style's table (annotation/style_fields), floats compared as
// numbers: -0.0 equals 0.0, NaN equals nothing.
bool annotation_style_equals(const AnnotationStyle& a, const AnnotationStyle& b);

// The one radius the radius controls edit for a tool: the top-left corner of a Rectangle with
// per-corner radii, `effect_radius` for Mosaic and Blur, `radius` otherwise.
float style_adjustable_radius(Tool tool, const AnnotationStyle& style);

}  // namespace brivanta::annotation
