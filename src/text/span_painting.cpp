#include "text/span_painting.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <optional>

#include "text/qt_objects.hpp"

namespace brivanta::text {

namespace {

struct Run {
    float left = 0;
    float right = 0;
};

// Where the span's part of the line lies; none when it has no bytes there. The edges are the
// advances of the line's text before the span's ends, so a run keeps to the glyphs it covers.
std::optional<Run> run_of(const LineSpans& line, const TextSpanStyle& span) {
    const std::size_t start = std::max(span.start, line.start);
    const std::size_t end = std::min({span.end, line.end, line.text.size()});
    if (start >= end) return std::nullopt;
    const auto x_at = [&](std::size_t offset) {
        return std::min(line.right, line.left + line.font.advance(line.text.substr(line.start, offset - line.start)));
    };
    Run run{x_at(start), x_at(end)};
    if (run.right <= run.left) return std::nullopt;
    return run;
}

QColor colour_of(const image::BgraColour& c) { return QColor(c[2], c[1], c[0], c[3]); }

// A wave of half-periods two thicknesses long, centred on `y`, from `left` to `right`.
QPainterPath wave_path(float left, float right, float y, float thickness) {
    const float half = std::max(1.5F, 2 * thickness);
    const float amplitude = std::max(1.0F, thickness);
    QPainterPath path(QPointF(left, y));
    float sign = -1;
    for (float x = left; x < right; x += half, sign = -sign) {
        const float next = std::min(right, x + half);
        path.quadTo(QPointF((x + next) / 2, y + sign * amplitude * 2), QPointF(next, y));
    }
    return path;
}

} // namespace

void paint_span_backgrounds(QPainter& painter, const LineSpans& line, std::span<const TextSpanStyle> spans) {
    for (const auto& span : spans) {
        if (!span.background) continue;
        if (const auto run = run_of(line, span))
            painter.fillRect(QRectF(run->left, line.top, run->right - run->left, line.line_height),
                             colour_of(*span.background));
    }
}

void paint_span_lines(QPainter& painter, const LineSpans& line, std::span<const TextSpanStyle> spans) {
    const QFontMetricsF& metrics = line.font.face().metrics;
    for (const auto& span : spans) {
        if (span.line == SpanLine::none) continue;
        const auto run = run_of(line, span);
        if (!run) continue;
        const float thickness = std::max(0.5F, span.line_thickness);
        QPen pen(colour_of(span.line_colour), thickness);
        pen.setCapStyle(Qt::FlatCap);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        switch (span.line) {
        case SpanLine::underline:
        case SpanLine::wave: {
            // Below the baseline by the font's own underline offset, kept inside the line box.
            const float limit = line.top + line.line_height - thickness;
            const float y = std::min(limit, line.baseline + std::max(1.0F, static_cast<float>(metrics.underlinePos())) +
                                                 thickness / 2);
            if (span.line == SpanLine::underline)
                painter.drawLine(QPointF(run->left, y), QPointF(run->right, y));
            else
                painter.drawPath(wave_path(run->left, run->right, std::min(y, limit - thickness), thickness));
            break;
        }
        case SpanLine::strike: {
            const float y = line.baseline - static_cast<float>(metrics.strikeOutPos());
            painter.drawLine(QPointF(run->left, y), QPointF(run->right, y));
            break;
        }
        case SpanLine::none:
            break;
        }
        painter.restore();
    }
}

} // namespace brivanta::text
