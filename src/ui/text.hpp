#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "text/font.hpp"
#include "text/span_style.hpp"
#include "ui/box_model.hpp"
#include "ui/style.hpp"

class QPainter;

namespace brivanta::ui {

// Text elements through the text engine (text/): all positions are logical pixels.

inline constexpr float kDefaultFontSize = 14;

// The font of a text style: the design's default face at 14 px, normal and upright, where the
// style sets nothing; our CJK and emoji faces stand behind the family.
text::FontSpec font_of(const TextStyle& style);

// The line height used for a style: its own, or the font's natural height.
float line_height_of(const TextStyle& style);

// The size a text element takes; `max_width` wraps unless the style says no-wrap.
Size measure_text(std::string_view text, const TextStyle& style, std::optional<float> max_width);
// Draws a text element inside `bounds` (wrapped, or one line with an ellipsis when cut), with its
// spans' backgrounds and lines.
void paint_text(QPainter& painter, std::string_view text, const TextStyle& style,
                const Bounds& bounds, std::span<const text::TextSpanStyle> spans = {});

} // namespace brivanta::ui
