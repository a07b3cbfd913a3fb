/*
 * Wraps an annotation's text into lines, stacks them from top to bottom, and answers caret,
 * hit-test, selection and drawing requests from that layout. layout_text_lines splits at line
 * feeds and paragraph_breaks wraps each piece; the resulting TextLayout carries the shaped runs
 * together with the text lock. Line starts and ends are byte offsets in the whole text, while the
 * caret stops of a line count from that line's start. Functions that take a TextAnnotationGeometry
 * multiply incoming points by its scale and divide resulting rectangles by it, so their callers
 * never handle layout units.
 */
#include "annotation/text/layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "annotation/object_geometry.hpp"
#include "annotation/text/edit_boundary.hpp"
#include "text/lines.hpp"

namespace brivanta::annotation {

namespace {

using text::CaretStop;

// Byte offsets where the paragraph's lines start and end, by the greedy rule: a line overflows
// the width at a caret stop, and then breaks at the last break opportunity, else before the stop.
std::vector<std::size_t> paragraph_breaks(std::string_view content, const text::Font& font, float available) {
    // Neighbouring entries form the lines, so the list begins with 0 and ends with the content
    // size.
    std::vector<std::size_t> breaks{0};
    if (!content.empty()) {
        const text::ShapedLine run = text::shape_line(content, font);
        const auto stops = run.caret_stops();
        // The span between two stops is measured by the distance of their caret x, which falls
        // rather than grows across right-to-left text.
        std::vector<float> x(stops.size());
        for (std::size_t i = 0; i < stops.size(); ++i) x[i] = run.x_for_index(stops[i].byte);
        const auto opportunities = text::line_break_opportunities(content);
        auto opportunity = opportunities.begin();
        std::size_t s = 0;
        std::size_t last_break = 0;
        for (std::size_t i = 1; i < stops.size(); ++i) {
            // With stops at x 0, 10, 20, 30 and a width of 25, stop 3 overflows; without a break
            // opportunity the line ends at stop 2. The condition i > s + 1 leaves at least one
            // stop interval on every line, however narrow the width, and so guarantees progress.
            // It is a loop because the rest after an earlier break may still be too wide.
            while (std::fabs(x[i] - x[s]) > available && i > s + 1) {
                // A last_break at or before s was used up by an earlier line.
                const std::size_t start = s < last_break && last_break < i ? last_break : i - 1;
                breaks.push_back(stops[start].byte);
                s = start;
            }
            // A line may start before this character.
            while (opportunity != opportunities.end() && *opportunity < stops[i].byte) ++opportunity;
            // Recorded only after the overflow test: breaking at stop i would not shorten the line
            // that has just overflowed there.
            if (opportunity != opportunities.end() && *opportunity == stops[i].byte) last_break = i;
        }
    }
    breaks.push_back(content.size());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    // Only empty content comes down to a single entry. The pair {0, 0} gives an empty paragraph
    // one line of its own.
    if (breaks.size() == 1) breaks.push_back(content.size());
    return breaks;
}

// The line holding a byte offset: at a wrap point the next line, at a hard break this one.
const TextLine& line_of_offset(const TextLayout& layout, std::size_t offset) {
    const auto& lines = layout.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].end > offset) return lines[i];
        // Lines {0, 5} and {5, 9} meet at a wrap point, so offset 5 goes to the second. In
        // "ab\ncd" the next line starts at 3, so offset 2 stays on the first.
        if (lines[i].end == offset && (i + 1 == lines.size() || lines[i + 1].start > offset)) return lines[i];
    }
    return lines.back();
}

// A y above the first line gives the first and one below the last gives the last. The layout must
// have at least one line, which layout_text_lines ensures.
const TextLine& line_at_y(const TextLayout& layout, float y) {
    for (const TextLine& line : layout.lines) {
        if (line.y + line.height > y) return line;
    }
    return layout.lines.back();
}

float edge_x(const TextLine& line, const CaretStop& stop) { return line.run ? line.run->x_for_index(stop.byte) : 0.0F; }

}  // namespace

core::Result<TextLayout> layout_text_lines(const text::Font& font, const AnnotationObject& object) {
    TextLayout layout;
    // Held from before the first shaping until the layout is destroyed, so the runs stored in it
    // are covered as well.
    layout.hold = text::lock_text();
    const float font_height = font.height();
    const float padding = object.style.text.background ? 4.0F : 0.0F;
    const Rect bounds = annotation_bounds(object);
    // Padding applies on both sides, and the floor of 1 keeps a tiny or inverted box from giving a
    // zero or negative width.
    const float available = std::max(bounds.width - 2 * padding, 1.0F);
    const std::string_view text = object.text;
    float y = padding;
    std::size_t paragraph_offset = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', paragraph_offset);
        const std::size_t full_end = feed == std::string_view::npos ? text.size() : feed;
        std::string_view content = text.substr(paragraph_offset, full_end - paragraph_offset);
        // Only the content loses the carriage return; offsets still advance from the feed, so they
        // stay valid in the full text.
        if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
        const auto breaks = paragraph_breaks(content, font, available);
        for (std::size_t k = 1; k < breaks.size(); ++k) {
            const std::size_t a = breaks[k - 1];
            const std::size_t b = breaks[k];
            TextLine line;
            float width = 0.0F;
            float height = font_height;
            if (a != b) {
                const std::string_view slice = content.substr(a, b - a);
                // Each line is shaped again on its own, which makes its caret stops count from the
                // line's start and not from the paragraph's.
                line.run = text::shape_line(slice, font);
                width = line.run->width();
                // The font height is the minimum, so empty lines and lines with low glyphs keep
                // the normal spacing.
                height = std::max(line.run->height(), font_height);
                line.stops = line.run->caret_stops();
            } else {
                line.stops = {CaretStop{0, 0}};
            }
            height = std::max(height, 1.0F);
            float offset = 0.0F;
            switch (object.style.text.alignment) {
            case TextAlignment::Left: break;
            // A line wider than the space, such as one very wide cluster, starts at the left
            // padding instead of moving out of the box. With 100 available and a width of 40, the
            // offset is 30 centred and 60 right-aligned.
            case TextAlignment::Center: offset = std::max(available - width, 0.0F) * 0.5F; break;
            case TextAlignment::Right: offset = std::max(available - width, 0.0F); break;
            }
            line.start = paragraph_offset + a;
            line.end = paragraph_offset + b;
            line.x = offset + padding;
            line.y = y;
            line.width = width;
            line.height = height;
            y += height;
            layout.lines.push_back(std::move(line));
        }
        if (feed == std::string_view::npos) break;
        // A text ending in a feed goes round once more with empty content: "ab\n" gives the lines
        // {0, 2} and {3, 3}.
        paragraph_offset = feed + 1;
    }
    layout.height = y + padding;
    return layout;
}

core::Result<TextLayout> layout_text_annotation(const AnnotationObject& object) {
    // The measurer ends with this function, but by then the layout has taken its own hold, so the
    // lock is not released in between.
    BRIVANTA_TRY(auto measurer, TextMeasurer::open(object.style));
    return layout_text_lines(measurer.font(), object);
}

CaretPosition caret_position_in_layout(const TextLayout& layout, std::size_t offset) {
    const TextLine& line = line_of_offset(layout, offset);
    // An offset between the two bytes of a CR LF falls before the line chosen for it and is shown
    // at that line's start.
    const std::size_t within = offset > line.start ? offset - line.start : 0;
    CaretStop at;
    for (const CaretStop& stop : line.stops) {
        // An offset between two stops is drawn at the earlier one.
        if (stop.byte <= within) at = stop;
    }
    return {line.x + edge_x(line, at), line.y, line.height};
}

std::size_t hit_test_text_layout(const TextLayout& layout, float x, float y) {
    const TextLine& line = line_at_y(layout, y);
    if (line.stops.empty()) return line.start;
    std::size_t best = line.stops.front().byte;
    float best_distance = std::numeric_limits<float>::infinity();
    for (const CaretStop& stop : line.stops) {
        const float distance = std::fabs(edge_x(line, stop) + line.x - x);
        // The strict comparison keeps the earlier stop when two are equally near.
        if (distance < best_distance) {
            best_distance = distance;
            best = stop.byte;
        }
    }
    return line.start + best;
}

std::optional<std::pair<std::size_t, std::size_t>> line_range_at_y(const TextLayout& layout, float y) {
    if (layout.lines.empty()) return std::nullopt;
    const TextLine& line = line_at_y(layout, y);
    return std::pair{line.start, line.end};
}

std::vector<LayoutRect> selection_rects_in_layout(const TextLayout& layout, std::size_t start, std::size_t end) {
    std::vector<LayoutRect> rects;
    for (const TextLine& line : layout.lines) {
        // A line that is wholly selected becomes one rectangle. Empty lines fail the test and
        // produce none.
        if (start <= line.start && line.start < line.end && line.end <= end) {
            rects.push_back({line.x, line.y, std::max(line.width, 1.0F), line.height});
            continue;
        }
        if (!line.run) continue;
        // A partly selected line gets one rectangle per stop interval, because in text of mixed
        // direction the selected intervals need not lie side by side.
        for (std::size_t i = 1; i < line.stops.size(); ++i) {
            const CaretStop& a = line.stops[i - 1];
            const CaretStop& b = line.stops[i];
            // Half-open overlap, so an interval is included as soon as the selection covers a part
            // of it.
            if (!(line.start + a.byte < end && start < line.start + b.byte)) continue;
            const float left = edge_x(line, a);
            const float right = edge_x(line, b);
            // In right-to-left text the later stop lies further left, hence the minimum and the
            // absolute width.
            rects.push_back({std::min(left, right) + line.x, line.y, std::max(std::fabs(left - right), 1.0F), line.height});
        }
    }
    return rects;
}

namespace {

// The band test adds two line heights above and below: a line at y 100 with height 20 counts for
// bands that reach between 60 and 160. Lines without a run never count, so draw_text_lines_in_band
// can dereference the run unchecked.
bool line_in_band(const TextLine& line, float top, float bottom) {
    const float y = std::round(line.y);
    return line.run && top <= y + line.height + 2 * std::fabs(line.height) && bottom >= y - 2 * std::fabs(line.height);
}

}  // namespace

// Uses the same test as draw_text_lines_in_band, so false means that drawing this band would paint
// no line.
bool text_lines_touch_band(const TextLayout& layout, float top, float bottom) {
    return std::any_of(layout.lines.begin(), layout.lines.end(),
                       [&](const TextLine& line) { return line_in_band(line, top, bottom); });
}

void draw_text_lines_in_band(const TextLayout& layout, text::TextPainter& painter, int x, int y, float top,
                             float bottom) {
    for (const TextLine& line : layout.lines) {
        if (!line_in_band(line, top, bottom)) continue;
        // The offsets are rounded before the integer origin is added, so lines start on whole
        // pixels.
        painter.draw_line(*line.run, {static_cast<double>(x) + std::round(static_cast<double>(line.x)),
                                      static_cast<double>(y) + std::round(static_cast<double>(line.y))});
    }
}

void draw_text_lines(const TextLayout& layout, text::TextPainter& painter, int x, int y) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // An infinite band accepts every line that has a run.
    draw_text_lines_in_band(layout, painter, x, y, -kInfinity, kInfinity);
}

core::Result<TextAnnotationGeometry> text_annotation_geometry(const AnnotationObject& object, float scale) {
    BRIVANTA_TRY(auto layout, layout_text_annotation(object));
    return TextAnnotationGeometry{std::move(layout), object.text, scale};
}

std::size_t text_offset_at_point(const TextAnnotationGeometry& geometry, float x, float y) {
    const std::size_t offset = hit_test_text_layout(geometry.layout, x * geometry.scale, y * geometry.scale);
    // A caret stop need not be a grapheme boundary, so the hit is rounded down to one.
    return previous_text_boundary(geometry.text, offset);
}

// The range is that of the wrapped line at this height, unlike text_line_range, which runs between
// line feeds. Its ends are rounded outward to whole clusters.
std::optional<std::pair<std::size_t, std::size_t>> text_line_range_at_point(const TextAnnotationGeometry& geometry,
                                                                            float /*x*/, float y) {
    const auto range = line_range_at_y(geometry.layout, y * geometry.scale);
    if (!range) return std::nullopt;
    return std::pair{previous_text_boundary(geometry.text, range->first),
                     ceil_text_boundary(geometry.text, range->second)};
}

namespace {

// The origin is added after the division and is therefore in the caller's units. At scale 2 a
// layout x of 20 becomes 10 plus the origin.
LayoutRect to_caller_units(const TextAnnotationGeometry& geometry, const LayoutRect& rect, Point origin) {
    const float s = geometry.scale;
    return {rect.x / s + origin.x, rect.y / s + origin.y, rect.width / s, rect.height / s};
}

}  // namespace

LayoutRect text_caret_rect(const TextAnnotationGeometry& geometry, std::size_t offset, Point origin) {
    const CaretPosition caret = caret_position_in_layout(geometry.layout, offset);
    LayoutRect rect = to_caller_units(geometry, {caret.x, caret.y, 0.0F, caret.height}, origin);
    // Set after the conversion, so the caret is equally wide in caller units at every scale.
    rect.width = 1.5F;
    return rect;
}

std::vector<LayoutRect> text_selection_rects(const TextAnnotationGeometry& geometry, std::size_t start,
                                             std::size_t end, Point origin) {
    std::vector<LayoutRect> rects = selection_rects_in_layout(geometry.layout, start, end);
    for (LayoutRect& rect : rects) rect = to_caller_units(geometry, rect, origin);
    return rects;
}

std::vector<BreakCandidate> keep_caret_stop_breaks(std::span<const BreakCandidate> candidates,
                                                   const text::ShapedLine* shaped) {
    std::vector<BreakCandidate> kept;
    // Candidate positions are compared in UTF-16 units here, not in the byte offsets used
    // elsewhere in the layout.
    const auto length = shaped != nullptr ? shaped->utf16_length() : 0;
    for (const BreakCandidate& candidate : candidates) {
        // The end of the text has no character of its own to carry a caret-stop mark; a position
        // past it is no place in the text at all.
        const bool keep = candidate.text == nullptr || shaped == nullptr || candidate.position == length ||
                          (candidate.position < length && shaped->is_cursor_position(candidate.position));
        if (keep) kept.push_back(candidate);
    }
    return kept;
}

}  // namespace brivanta::annotation
