/*
 * Breaks a text into positioned lines with their caret stops, then answers pointer, caret and
 * scroll questions from that layout alone. lay_out_visual_lines does the shaping once; the lookups
 * scan the stored lines and stops, so a layout has to be rebuilt when its text, style or width
 * changes. Byte offsets count from the start of the whole text, not of the line.
 */
#include "ui/text_visual_lines.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "text/font.hpp"
#include "text/lines.hpp"
#include "text/shaped_line.hpp"
#include "ui/text.hpp"

namespace brivanta::ui {

namespace {

// The shaper counts bytes from the start of the line, so `start` is added to each stop. The line's
// two ends are added where the shaper gives no stop there, which lets the caret reach both.
std::vector<CaretPlace> stops_of(std::string_view line, std::size_t start, const text::Font& font) {
    std::vector<CaretPlace> stops;
    if (line.empty()) return {{start, 0}};
    const auto shaped = text::shape_line(line, font);
    for (const auto& stop : shaped.caret_stops()) stops.push_back({start + stop.byte, shaped.x_for_index(stop.byte)});
    if (stops.empty() || stops.front().byte != start) stops.insert(stops.begin(), {start, 0});
    if (stops.back().byte != start + line.size()) stops.push_back({start + line.size(), shaped.width()});
    return stops;
}

std::size_t nearest_stop(const VisualLine& line, float x) {
    std::size_t best = line.start;
    float distance = INFINITY;
    for (const auto& stop : line.stops) {
        // The strict comparison keeps the earlier stop on a tie: with stops at x 0 and 10, x 5
        // picks the first.
        if (const float d = std::abs(stop.x - x); d < distance) {
            distance = d;
            best = stop.byte;
        }
    }
    return best;
}

}  // namespace

VisualLines lay_out_visual_lines(std::string_view text, const TextStyle& style, float width) {
    const text::Font font(font_of(style));
    const float line_height = line_height_of(style);
    VisualLines layout;
    layout.width = width;
    const auto add = [&](std::size_t start, std::size_t end) {
        layout.lines.push_back({start, end, layout.height, line_height, stops_of(text.substr(start, end - start), start, font)});
        layout.height += line_height;
    };
    std::size_t from = 0;
    while (true) {
        // Without a further line feed, find returns npos, and min turns that into the end of the
        // text.
        const std::size_t feed = std::min(text.find('\n', from), text.size());
        const auto paragraph = text.substr(from, feed - from);
        const auto wrapped = paragraph.empty() ? std::vector<text::WrappedLine>{} : text::wrap_text(paragraph, font, width);
        // A blank paragraph still needs a line for the caret. "a\n" gives [0, 1) and then, after
        // the feed, the empty line [2, 2).
        if (wrapped.empty()) add(from, from);
        for (const auto& line : wrapped) add(from + line.start, from + line.end);
        if (feed >= text.size()) break;
        from = feed + 1;
    }
    return layout;
}

std::size_t visual_line_of(const VisualLines& layout, std::size_t byte) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        // Bytes left out at a line's end, such as the line feed, belong to the line before them.
        // An empty layout also yields 0, so callers check for lines before indexing.
        if (layout.lines[i].start <= byte) at = i;
    }
    return at;
}

std::size_t byte_at_point(const VisualLines& layout, float x, float y) {
    if (layout.lines.empty()) return 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        if (layout.lines[i].top <= y) at = i;
    }
    return nearest_stop(layout.lines[at], x);
}

float caret_x(const VisualLines& layout, std::size_t byte) {
    if (layout.lines.empty()) return 0;
    const auto& line = layout.lines[visual_line_of(layout, byte)];
    float x = 0;
    for (const auto& stop : line.stops) {
        // A byte between two stops takes the x of the stop before it.
        if (stop.byte <= byte) x = stop.x;
    }
    return x;
}

VerticalCaretMove move_caret_vertically(const VisualLines& layout, std::size_t byte, bool down,
                                        std::optional<float> remembered_x, std::size_t text_size) {
    const float x = remembered_x.value_or(caret_x(layout, byte));
    if (layout.lines.empty()) return {byte, x};
    const std::size_t line = visual_line_of(layout, byte);
    if (!down && line == 0) return {0, x};
    if (down && line + 1 >= layout.lines.size()) return {text_size, x};
    // The remembered x is returned unchanged: from x 80 through a line only 30 wide the caret
    // stands at 30, yet returns to about 80 on a longer line.
    return {nearest_stop(layout.lines[down ? line + 1 : line - 1], x), x};
}

float line_reveal_offset(float line_top, float line_bottom, float viewport_height, float offset, float overflow) {
    const float shown_top = -offset, shown_bottom = -offset + viewport_height;
    float next = offset;
    if (line_top < shown_top || line_bottom - line_top > viewport_height) {
        next = -line_top;
    } else if (line_bottom > shown_bottom) {
        // With a viewport of 100 at offset -50, 50 to 150 is shown; a line from 140 to 160 gives
        // 100 - 160 = -60.
        next = viewport_height - line_bottom;
    }
    // A negative overflow counts as 0, since clamp needs its lower bound not to exceed the upper.
    return std::clamp(next, -std::max(overflow, 0.0F), 0.0F);
}

}  // namespace brivanta::ui
