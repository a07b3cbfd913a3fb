#include "annotation/text/layout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include "annotation/object_geometry.hpp"
#include "annotation/text/edit_boundary.hpp"

namespace brivanta::annotation {

namespace {

constexpr float kUnboundedWidth = 1'000'000.0F;

QString to_qstring(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// One (byte offset, UTF-16 offset) pair per character, then the end pair.
std::vector<CaretStop> utf16_offset_table(std::string_view text) {
    std::vector<CaretStop> table;
    std::size_t utf16 = 0;
    for (std::size_t byte = 0; byte < text.size();) {
        table.push_back({byte, utf16});
        const auto lead = static_cast<unsigned char>(text[byte]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        utf16 += length == 4 ? 2 : 1;
        byte += length;
    }
    table.push_back({text.size(), utf16});
    return table;
}

// A text shaped as one unbroken line.
std::shared_ptr<QTextLayout> analyse_text_run(const QString& text, const QFont& font) {
    auto run = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    run->setTextOption(option);
    run->beginLayout();
    QTextLine line = run->createLine();
    if (line.isValid()) line.setLineWidth(kUnboundedWidth);
    run->endLayout();
    return run;
}

// The caret stops of a run: the grapheme boundaries the shaper allows a cursor on.
std::vector<CaretStop> caret_stops(std::string_view text, const QTextLayout* run) {
    auto table = utf16_offset_table(text);
    if (run == nullptr) return table;
    const std::size_t length = table.back().utf16;
    std::erase_if(table, [&](const CaretStop& stop) {
        return stop.utf16 != 0 && stop.utf16 != length && !run->isValidCursorPosition(static_cast<int>(stop.utf16));
    });
    return table;
}

float x_of(const QTextLayout& run, std::size_t utf16) {
    const QTextLine line = run.lineAt(0);
    return line.isValid() ? static_cast<float>(line.cursorToX(static_cast<int>(utf16))) : 0.0F;
}

// The width a run occupies, trailing spaces included. Not the caret x of its end: a right-to-left
// run ends at its left edge.
float run_width(const QTextLayout& run) {
    const QTextLine line = run.lineAt(0);
    return line.isValid() ? static_cast<float>(line.horizontalAdvance()) : 0.0F;
}

// Byte offsets where the paragraph's lines start and end, by the greedy rule: a line overflows
// the width at a caret stop, and then breaks at the last break opportunity, else before the stop.
std::vector<std::size_t> paragraph_breaks(std::string_view content, const QFont& font, float available) {
    std::vector<std::size_t> breaks{0};
    if (!content.empty()) {
        const QString text = to_qstring(content);
        const auto run = analyse_text_run(text, font);
        const auto stops = caret_stops(content, run.get());
        // The span between two stops is measured by the distance of their caret x, which falls
        // rather than grows across right-to-left text.
        std::vector<float> x(stops.size());
        for (std::size_t i = 0; i < stops.size(); ++i) x[i] = x_of(*run, stops[i].utf16);
        QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
        const std::size_t n = static_cast<std::size_t>(text.size());
        std::size_t s = 0;
        std::size_t last_break = 0;
        for (std::size_t i = 1; i < stops.size(); ++i) {
            while (std::fabs(x[i] - x[s]) > available && i > s + 1) {
                const std::size_t start = s < last_break && last_break < i ? last_break : i - 1;
                breaks.push_back(stops[start].byte);
                s = start;
            }
            if (stops[i].utf16 < n) {
                // A line may start before this character.
                lines.setPosition(static_cast<qsizetype>(stops[i].utf16));
                if (lines.boundaryReasons().testFlag(QTextBoundaryFinder::BreakOpportunity)) last_break = i;
            }
        }
    }
    breaks.push_back(content.size());
    breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
    if (breaks.size() == 1) breaks.push_back(content.size());
    return breaks;
}

// The line holding a byte offset: at a wrap point the next line, at a hard break this one.
const TextLine& line_of_offset(const TextLayout& layout, std::size_t offset) {
    const auto& lines = layout.lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].end > offset) return lines[i];
        if (lines[i].end == offset && (i + 1 == lines.size() || lines[i + 1].start > offset)) return lines[i];
    }
    return lines.back();
}

const TextLine& line_at_y(const TextLayout& layout, float y) {
    for (const TextLine& line : layout.lines) {
        if (line.y + line.height > y) return line;
    }
    return layout.lines.back();
}

float edge_x(const TextLine& line, std::size_t utf16) { return line.run ? x_of(*line.run, utf16) : 0.0F; }

}  // namespace

core::Result<TextLayout> layout_text_lines(const QFont& font, const AnnotationObject& object) {
    TextLayout layout;
    layout.hold = lock_text();
    const QFontMetricsF metrics(font);
    const auto font_height = static_cast<float>(metrics.height());
    const float padding = object.style.text.background ? 4.0F : 0.0F;
    const Rect bounds = annotation_bounds(object);
    const float available = std::max(bounds.width - 2 * padding, 1.0F);
    const std::string_view text = object.text;
    float y = padding;
    std::size_t paragraph_offset = 0;
    for (;;) {
        const std::size_t feed = text.find('\n', paragraph_offset);
        const std::size_t full_end = feed == std::string_view::npos ? text.size() : feed;
        std::string_view content = text.substr(paragraph_offset, full_end - paragraph_offset);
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
                line.run = analyse_text_run(to_qstring(slice), font);
                width = run_width(*line.run);
                height = std::max(static_cast<float>(line.run->lineAt(0).height()), font_height);
                line.stops = caret_stops(slice, line.run.get());
            } else {
                line.stops = caret_stops({}, nullptr);
            }
            height = std::max(height, 1.0F);
            float offset = 0.0F;
            switch (object.style.text.alignment) {
            case TextAlignment::Left: break;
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
        paragraph_offset = feed + 1;
    }
    layout.height = y + padding;
    return layout;
}

core::Result<TextLayout> layout_text_annotation(const AnnotationObject& object) {
    BRIVANTA_TRY(auto measurer, TextMeasurer::open(object.style));
    return layout_text_lines(measurer.font(), object);
}

CaretPosition caret_position_in_layout(const TextLayout& layout, std::size_t offset) {
    const TextLine& line = line_of_offset(layout, offset);
    const std::size_t within = offset > line.start ? offset - line.start : 0;
    std::size_t u = 0;
    for (const CaretStop& stop : line.stops) {
        if (stop.byte <= within) u = stop.utf16;
    }
    return {line.x + edge_x(line, u), line.y, line.height};
}

std::size_t hit_test_text_layout(const TextLayout& layout, float x, float y) {
    const TextLine& line = line_at_y(layout, y);
    if (line.stops.empty()) return line.start;
    std::size_t best = line.stops.front().byte;
    float best_distance = std::numeric_limits<float>::infinity();
    for (const CaretStop& stop : line.stops) {
        const float distance = std::fabs(edge_x(line, stop.utf16) + line.x - x);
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
        if (start <= line.start && line.start < line.end && line.end <= end) {
            rects.push_back({line.x, line.y, std::max(line.width, 1.0F), line.height});
            continue;
        }
        if (!line.run) continue;
        for (std::size_t i = 1; i < line.stops.size(); ++i) {
            const CaretStop& a = line.stops[i - 1];
            const CaretStop& b = line.stops[i];
            if (!(line.start + a.byte < end && start < line.start + b.byte)) continue;
            const float left = edge_x(line, a.utf16);
            const float right = edge_x(line, b.utf16);
            rects.push_back({std::min(left, right) + line.x, line.y, std::max(std::fabs(left - right), 1.0F), line.height});
        }
    }
    return rects;
}

namespace {

bool line_in_band(const TextLine& line, float top, float bottom) {
    const float y = std::round(line.y);
    return line.run && top <= y + line.height + 2 * std::fabs(line.height) && bottom >= y - 2 * std::fabs(line.height);
}

}  // namespace

bool text_lines_touch_band(const TextLayout& layout, float top, float bottom) {
    return std::any_of(layout.lines.begin(), layout.lines.end(),
                       [&](const TextLine& line) { return line_in_band(line, top, bottom); });
}

void draw_text_lines_in_band(const TextLayout& layout, QPainter& painter, int x, int y, float top, float bottom) {
    for (const TextLine& line : layout.lines) {
        if (!line_in_band(line, top, bottom)) continue;
        line.run->draw(&painter, QPointF(static_cast<double>(x) + std::round(static_cast<double>(line.x)),
                                         static_cast<double>(y) + std::round(static_cast<double>(line.y))));
    }
}

void draw_text_lines(const TextLayout& layout, QPainter& painter, int x, int y) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    draw_text_lines_in_band(layout, painter, x, y, -kInfinity, kInfinity);
}

core::Result<TextAnnotationGeometry> text_annotation_geometry(const AnnotationObject& object, float scale) {
    BRIVANTA_TRY(auto layout, layout_text_annotation(object));
    return TextAnnotationGeometry{std::move(layout), object.text, scale};
}

std::size_t text_offset_at_point(const TextAnnotationGeometry& geometry, float x, float y) {
    const std::size_t offset = hit_test_text_layout(geometry.layout, x * geometry.scale, y * geometry.scale);
    return previous_text_boundary(geometry.text, offset);
}

std::optional<std::pair<std::size_t, std::size_t>> text_line_range_at_point(const TextAnnotationGeometry& geometry,
                                                                            float /*x*/, float y) {
    const auto range = line_range_at_y(geometry.layout, y * geometry.scale);
    if (!range) return std::nullopt;
    return std::pair{previous_text_boundary(geometry.text, range->first),
                     ceil_text_boundary(geometry.text, range->second)};
}

namespace {

LayoutRect to_caller_units(const TextAnnotationGeometry& geometry, const LayoutRect& rect, Point origin) {
    const float s = geometry.scale;
    return {rect.x / s + origin.x, rect.y / s + origin.y, rect.width / s, rect.height / s};
}

}  // namespace

LayoutRect text_caret_rect(const TextAnnotationGeometry& geometry, std::size_t offset, Point origin) {
    const CaretPosition caret = caret_position_in_layout(geometry.layout, offset);
    LayoutRect rect = to_caller_units(geometry, {caret.x, caret.y, 0.0F, caret.height}, origin);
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
                                                   const QTextLayout* shaped) {
    std::vector<BreakCandidate> kept;
    const auto length = shaped != nullptr ? static_cast<std::size_t>(shaped->text().size()) : 0;
    for (const BreakCandidate& candidate : candidates) {
        // The end of the text has no character of its own to carry a caret-stop mark; a position
        // past it is no place in the text at all.
        const bool keep = candidate.text == nullptr || shaped == nullptr || candidate.position == length ||
                          (candidate.position < length &&
                           shaped->isValidCursorPosition(static_cast<int>(candidate.position)));
        if (keep) kept.push_back(candidate);
    }
    return kept;
}

}  // namespace brivanta::annotation
