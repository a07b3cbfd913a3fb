/*
 * Converts between image points, byte positions in the text and quadrilaterals, using each line's
 * quad and the fractions at which its spans begin and end. Corners run start-top, end-top,
 * end-bottom, start-bottom, so a fraction picks one point on the top edge and one on the bottom,
 * and two fractions cut out a slice. Pointer queries go from a point to a fraction to a position,
 * while highlights and carets go the other way. Geometry skips lines without a usable quad, but
 * keyboard steps still visit them. Nothing is kept between calls, and the searches need
 * `boundaries` in ascending order.
 */
#include "ocr/text_layer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::ocr {

namespace {

// Past a selected line break the highlight runs on this far (image pixels).
constexpr double kLineBreakReach = 5.0;

// `t` is not clamped: values above 1 extrapolate past `b`, which the line break highlight depends
// on.
core::PointF lerp(core::PointF a, core::PointF b, double t) {
    return {static_cast<float>(a.x + (b.x - a.x) * t), static_cast<float>(a.y + (b.y - a.y) * t)};
}

core::PointF top_at(const TextLayerQuad& q, double t) { return lerp(q[0], q[1], t); }
core::PointF bottom_at(const TextLayerQuad& q, double t) { return lerp(q[3], q[2], t); }

// Keeps the corner order of `q`, so the slice can be used like a whole line's quad. Equal
// fractions give a quad of no width.
TextLayerQuad part_of(const TextLayerQuad& q, double from, double to) {
    return {top_at(q, from), top_at(q, to), bottom_at(q, to), bottom_at(q, from)};
}

// The sign tells on which side of the line from `o` through `a` the point lies; 0 means on it.
double cross(core::PointF o, core::PointF a, double x, double y) {
    return (a.x - o.x) * (y - o.y) - (a.y - o.y) * (x - o.x);
}

// For a convex quad, a point inside is on the same side of all four edges. Accepting either sign
// makes the winding irrelevant, and a zero counts for neither, so points on an edge are inside.
bool quad_contains(const TextLayerQuad& q, double x, double y) {
    bool positive = false;
    bool negative = false;
    for (std::size_t i = 0; i < 4; ++i) {
        const double c = cross(q[i], q[(i + 1) % 4], x, y);
        positive = positive || c > 0;
        negative = negative || c < 0;
    }
    return !(positive && negative);
}

double segment_distance(core::PointF a, core::PointF b, double x, double y) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    // `length` is the squared length, so no root is needed for the fraction. Clamping keeps the
    // foot on the segment: from (0,0) to (10,0), the point (13,4) gives 1.3, clamped to 1, and a
    // distance of hypot(3,4) = 5. A zero-length edge is treated as its point `a`.
    const double t = length > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / length, 0.0, 1.0) : 0.0;
    return std::hypot(x - (a.x + dx * t), y - (a.y + dy * t));
}

double quad_distance(const TextLayerQuad& q, double x, double y) {
    if (quad_contains(q, x, y)) return 0;
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < 4; ++i) best = std::min(best, segment_distance(q[i], q[(i + 1) % 4], x, y));
    return best;
}

// How far the point lies above or below the line's band (0 inside it), across the line's direction.
double across_distance(const TextLayerQuad& q, double x, double y) {
    // Joining the midpoints of the two end edges gives the line's direction, so tilted lines work
    // as well as level ones.
    const core::PointF start = lerp(q[0], q[3], 0.5);
    const core::PointF end = lerp(q[1], q[2], 0.5);
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length = std::hypot(dx, dy);
    // Without a direction there is no band, so the plain distance to the quad stands in.
    if (length <= 0) return quad_distance(q, x, y);
    // The unit normal. Projecting the corners on it gives the band: a level line with corners at y
    // 10 and 30 spans 10 to 30, and a point at y 37 is 7 away whatever its x.
    const double nx = -dy / length;
    const double ny = dx / length;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const auto& p : q) {
        const double v = p.x * nx + p.y * ny;
        low = std::min(low, v);
        high = std::max(high, v);
    }
    const double v = x * nx + y * ny;
    return v < low ? low - v : v > high ? v - high : 0.0;
}

// The fraction along the line's middle, from its start edge to its end edge, nearest the point.
double fraction_along(const TextLayerQuad& q, double x, double y) {
    const core::PointF start = lerp(q[0], q[3], 0.5);
    const core::PointF end = lerp(q[1], q[2], 0.5);
    const double dx = end.x - start.x;
    const double dy = end.y - start.y;
    const double length = dx * dx + dy * dy;
    // Deliberately unclamped: a point before the line gives a negative fraction and one past it
    // more than 1, which `position_on_line` turns into the first span's start and the line's end.
    return length > 0 ? ((x - start.x) * dx + (y - start.y) * dy) / length : 0.0;
}

// The boundary of the line nearest the fraction.
std::uint64_t position_on_line(const OcrTextLayerLine& line, double fraction) {
    for (const auto& glyph : line.spans) {
        // Each span's middle decides between its two sides. With spans 0 to 0.5 (bytes 0 to 1) and
        // 0.5 to 1 (bytes 1 to 4), fraction 0.2 gives 0, 0.6 gives 1 and 0.8 falls through to the
        // line's end. The spans must be in ascending order.
        if (fraction < (glyph.from + glyph.to) / 2) return glyph.start;
    }
    return line.end;
}

// The fraction along the line where a caret at `position` stands.
std::optional<double> fraction_of(const OcrTextLayerLine& line, std::uint64_t position) {
    // A line without spans has one caret place, its start.
    if (line.spans.empty()) return position == line.start ? std::optional<double>(0.0) : std::nullopt;
    for (const auto& glyph : line.spans) {
        if (glyph.start == position) return glyph.from;
        if (glyph.end == position) return glyph.to;
    }
    // A position strictly inside a span has no caret place.
    return std::nullopt;
}

// The line a position belongs to: the one it lies in, or whose end it is.
std::optional<std::size_t> line_of(const OcrTextLayer& layer, std::uint64_t position) {
    for (std::size_t i = 0; i < layer.lines.size(); ++i) {
        // Both ends are inclusive so that a caret after the last character still has a line; the
        // first match wins.
        if (position >= layer.lines[i].start && position <= layer.lines[i].end) return i;
    }
    return std::nullopt;
}

bool is_placed(const OcrTextLayerLine& line) {
    const bool finite = std::ranges::all_of(line.quad, [](core::PointF p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    // An all-default quad marks a line that has text but no place in the image.
    return finite && line.quad != TextLayerQuad{};
}

} // namespace

std::vector<TextLayerQuad> selected_text_quads(const OcrTextLayer& layer, TextLayerRange range) {
    std::vector<TextLayerQuad> quads;
    if (range.start >= range.end) return quads;
    for (std::size_t i = 0; i < layer.lines.size(); ++i) {
        const OcrTextLayerLine& line = layer.lines[i];
        // The two tests differ on purpose: a range starting exactly at the line's end may still
        // cover its line break, while one ending at the line's start covers nothing of it.
        if (!is_placed(line) || range.end <= line.start || range.start > line.end) continue;
        // Sentinels outside 0 to 1, in reverse order, so `from < to` stays false when no span
        // overlaps the range.
        double from = 2;
        double to = -1;
        for (const auto& glyph : line.spans) {
            // A span that is only partly selected is highlighted whole.
            if (glyph.end <= range.start || glyph.start >= range.end) continue;
            from = std::min(from, glyph.from);
            to = std::max(to, glyph.to);
        }
        if (from < to) quads.push_back(part_of(line.quad, from, to));
        // The last line has no break to select. For a line ending at byte 5, the range 5 to 6
        // covers no span but does select the break.
        const bool break_selected = i + 1 < layer.lines.size() && range.start <= line.end && range.end > line.end;
        if (break_selected) {
            const double dx = line.quad[1].x - line.quad[0].x;
            const double dy = line.quad[1].y - line.quad[0].y;
            const double length = std::hypot(dx, dy);
            // Turns pixels into a fraction of this line's top edge: at 200 pixels long, 5 / 200 =
            // 0.025, so the extra quad runs from 1.0 to 1.025.
            const double reach = length > 0 ? kLineBreakReach / length : 0;
            if (reach > 0) quads.push_back(part_of(line.quad, 1.0, 1.0 + reach));
        }
    }
    return quads;
}

std::optional<TextLayerRange> text_glyph_at(const OcrTextLayer& layer, double x, double y) {
    for (const auto& line : layer.lines) {
        if (!is_placed(line)) continue;
        for (const auto& glyph : line.spans) {
            // On an edge shared by two spans the earlier one wins, since edges count as inside.
            if (quad_contains(part_of(line.quad, glyph.from, glyph.to), x, y)) return TextLayerRange{glyph.start, glyph.end};
        }
    }
    return std::nullopt;
}

bool text_layer_hit_test(const OcrTextLayer& layer, double x, double y) { return text_glyph_at(layer, x, y).has_value(); }

std::optional<std::uint64_t> text_position_at(const OcrTextLayer& layer, double x, double y) {
    // The line whose band the point is in (a drag runs on past the line's end), the nearest
    // band otherwise; among bands that hold it, the nearest quad.
    const OcrTextLayerLine* nearest = nullptr;
    // Pairs compare by band distance first and by quad distance only on a tie, so a drag level
    // with a line stays on it even when another quad is closer. On a full tie the earlier line is
    // kept.
    std::pair<double, double> best{std::numeric_limits<double>::infinity(), 0};
    for (const auto& line : layer.lines) {
        if (!is_placed(line)) continue;
        const std::pair<double, double> distance{across_distance(line.quad, x, y), quad_distance(line.quad, x, y)};
        if (distance < best) {
            best = distance;
            nearest = &line;
        }
    }
    if (!nearest) return std::nullopt;
    return position_on_line(*nearest, fraction_along(nearest->quad, x, y));
}

std::optional<TextLayerRange> checked_text_selection_range(const OcrTextLayer& layer, TextLayerRange range) {
    if (range.start > range.end || range.end > layer.text.size()) return std::nullopt;
    // The binary search needs sorted boundaries. An empty range on a boundary passes, so a bare
    // caret is valid.
    const auto on_boundary = [&](std::uint64_t p) { return std::ranges::binary_search(layer.boundaries, p); };
    if (!on_boundary(range.start) || !on_boundary(range.end)) return std::nullopt;
    return range;
}

std::optional<TextLayerSelection> move_text_layer_focus(const OcrTextLayer& layer, TextLayerSelection selection,
                                                       TextLayerStep step) {
    const auto& b = layer.boundaries;
    std::optional<std::uint64_t> focus;
    switch (step) {
    case TextLayerStep::next_char:
        // Strictly greater than the focus, so the step makes progress even from a position between
        // boundaries. With boundaries 0, 1, 4 and focus 1 this gives 4, and the step back gives 0.
        if (auto it = std::ranges::upper_bound(b, selection.focus); it != b.end()) focus = *it;
        break;
    case TextLayerStep::previous_char:
        if (auto it = std::ranges::lower_bound(b, selection.focus); it != b.begin()) focus = *std::prev(it);
        break;
    case TextLayerStep::line_start:
    case TextLayerStep::line_end:
        if (auto line = line_of(layer, selection.focus)) {
            focus = step == TextLayerStep::line_start ? layer.lines[*line].start : layer.lines[*line].end;
        }
        break;
    case TextLayerStep::previous_line:
    case TextLayerStep::next_line: {
        const auto line = line_of(layer, selection.focus);
        if (!line) break;
        const bool down = step == TextLayerStep::next_line;
        if ((down && *line + 1 >= layer.lines.size()) || (!down && *line == 0)) break;
        const OcrTextLayerLine& target = layer.lines[down ? *line + 1 : *line - 1];
        // The fraction of the line is carried over, not the pixel column: halfway along a short
        // line lands halfway along a long one. A focus without a caret place counts as the line's
        // start.
        const double fraction = fraction_of(layer.lines[*line], selection.focus).value_or(0.0);
        focus = target.spans.empty() ? target.start : position_on_line(target, fraction);
        break;
    }
    }
    // Landing where the focus already was counts as no move, such as asking for the line's end
    // when there.
    if (!focus || *focus == selection.focus) return std::nullopt;
    return TextLayerSelection{selection.anchor, *focus};
}

std::optional<TextLayerQuad> text_layer_caret_quad(const OcrTextLayer& layer, std::uint64_t position) {
    const auto line = line_of(layer, position);
    if (!line || !is_placed(layer.lines[*line])) return std::nullopt;
    const auto fraction = fraction_of(layer.lines[*line], position);
    if (!fraction) return std::nullopt;
    return part_of(layer.lines[*line].quad, *fraction, *fraction);
}

} // namespace brivanta::ocr
