#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/style.hpp"

// A read-only text broken into the lines it is shown in, and what a pointer and the caret do over
// them: the byte under a point, the line holding the caret, the caret one line up or down at the
// same horizontal place, and the scroll offset that shows a line. A view that shows such a text
// draws each line of the layout on its own, so that what it hit-tests is what it painted.
// Positions are logical points from the text's top-left corner; offsets are bytes of the UTF-8
// text, on the caret stops the shaper allows.
namespace brivanta::ui {

struct CaretPlace {
    std::size_t byte = 0;
    float x = 0;
    friend bool operator==(const CaretPlace&, const CaretPlace&) = default;
};

struct VisualLine {
    // The bytes shown on the line, [start, end), its line feed and trailing spaces left out.
    std::size_t start = 0, end = 0;
    float top = 0, height = 0;
    // Every place the caret may stand on the line, by increasing byte, from `start` to `end`.
    std::vector<CaretPlace> stops;
    friend bool operator==(const VisualLine&, const VisualLine&) = default;
};

struct VisualLines {
    std::vector<VisualLine> lines;
    float width = 0;
    float height = 0;  // of all lines together
    friend bool operator==(const VisualLines&, const VisualLines&) = default;
};

// The text broken at its line feeds and wrapped to `width` in the style's font and line height;
// an empty text has one empty line.
VisualLines lay_out_visual_lines(std::string_view text, const TextStyle& style, float width);

// The line that shows the caret at `byte`: the last line starting at or before it.
std::size_t visual_line_of(const VisualLines& layout, std::size_t byte);
// The nearest caret stop of the line at height y (clamped into the text) to x.
std::size_t byte_at_point(const VisualLines& layout, float x, float y);
// The caret's x on its line.
float caret_x(const VisualLines& layout, std::size_t byte);

struct VerticalCaretMove {
    std::size_t byte = 0;
    float remembered_x = 0;  // kept for the next vertical move
    friend bool operator==(const VerticalCaretMove&, const VerticalCaretMove&) = default;
};
// The caret on the line above (or below), nearest the remembered x (the caret's own without one);
// from the first line up it goes to the text's start, from the last line down to its end.
VerticalCaretMove move_caret_vertically(const VisualLines& layout, std::size_t byte, bool down,
                                        std::optional<float> remembered_x, std::size_t text_size);

// The scroll offset (0 at the top, negative scrolled down, kept within −overflow … 0) that shows
// the line [line_top, line_bottom) in a viewport of `viewport_height`: a line above the viewport or
// taller than it is aligned with its top, a line below with its bottom, a visible one keeps the
// offset.
float line_reveal_offset(float line_top, float line_bottom, float viewport_height, float offset, float overflow);

}  // namespace brivanta::ui
