#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "text/font.hpp"
#include "text/span_style.hpp"

class QPainter;

namespace brivanta::text {

// One drawn line of a text box: the bytes [start, end) of `text`, its line box and baseline, and
// the right edge past which nothing of it is drawn (an elided line stops there).
struct LineSpans {
    const Font& font;
    std::string_view text;
    std::size_t start = 0;
    std::size_t end = 0;
    float left = 0;
    float right = 0;
    float top = 0;
    float line_height = 0;
    float baseline = 0;
};

// The backgrounds of the spans that reach into the line, under its glyphs.
void paint_span_backgrounds(QPainter& painter, const LineSpans& line, std::span<const TextSpanStyle> spans);
// The underlines, wavy underlines and strikes of the spans that reach into the line, over its glyphs.
void paint_span_lines(QPainter& painter, const LineSpans& line, std::span<const TextSpanStyle> spans);

} // namespace brivanta::text
