/*
 * Draws shaped lines, boxed text, turned copies and span-styled text boxes through the one
 * QPainter that state_->painter points to. That painter is either begun here on a canvas image and
 * kept in the state, or borrowed from the caller through text_painter, and the draw methods treat
 * both alike. They set a font where they need one and take pen and transform as they find them.
 * draw_text_box also hands each line's byte range and geometry to the span painting functions.
 */
#include "text/painter.hpp"

#include "text/lines.hpp"
#include "text/qt_objects.hpp"
#include "text/qt_painter.hpp"
#include "text/span_painting.hpp"

namespace brivanta::text {

namespace {

// No word-wrap flag is given, so top_left_lines breaks at line feeds alone, however narrow the
// box.
int alignment_flags(BoxLayout layout) {
    switch (layout) {
    case BoxLayout::centred_line:
        return Qt::AlignCenter | Qt::TextSingleLine;
    case BoxLayout::top_left_lines:
        return Qt::AlignLeft | Qt::AlignTop;
    }
    // Reached only by a value outside the enumerators, which is set like top_left_lines.
    return Qt::AlignLeft | Qt::AlignTop;
}

} // namespace

// The painter works directly on the canvas's image, so the canvas must outlive it.
TextPainter::TextPainter(GlyphCanvas& canvas, image::BgraColour ink, const Transform& transform)
    : state_(std::make_unique<PainterState>()) {
    state_->owned.emplace(&canvas.pixels().image);
    // The state lives on the heap, so this pointer into its own optional stays valid when the
    // TextPainter is moved.
    state_->painter = &*state_->owned;
    QPainter& painter = *state_->painter;
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The ink is stored blue first while QColor takes red first, hence indices 2, 1, 0.
    painter.setPen(QColor(ink[2], ink[1], ink[0], ink[3]));
    painter.setTransform(to_qtransform(transform));
}

TextPainter::TextPainter(std::unique_ptr<PainterState> state) : state_(std::move(state)) {}

// Defaulted here and not in the header because unique_ptr needs the complete PainterState to
// destroy it. A moved-from painter has no state left and must not draw.
TextPainter::TextPainter(TextPainter&&) noexcept = default;
TextPainter& TextPainter::operator=(TextPainter&&) noexcept = default;
TextPainter::~TextPainter() = default;

void TextPainter::draw_line(const ShapedLine& line, core::Point<double> origin) {
    line.shaped().layout.draw(state_->painter, QPointF(origin.x, origin.y));
}

void TextPainter::draw_in_box(const Font& font, std::string_view text,
                              const core::Rect<double>& box, BoxLayout layout) {
    QPainter& painter = *state_->painter;
    painter.setFont(font.face().font);
    painter.drawText(QRectF(box.x, box.y, box.width, box.height), alignment_flags(layout),
                     to_qstring(text));
}

void TextPainter::draw_turned_copies(const Font& font, std::string_view text,
                                     std::span<const core::Point<double>> origins, double degrees) {
    QPainter& painter = *state_->painter;
    // Set before the loop, so each save and restore keeps the font.
    painter.setFont(font.face().font);
    const QString line = to_qstring(text);
    // drawText at a point places the baseline there, so the ascent brings the line's top-left
    // corner to the origin. With ascent 12 and a turn of 90 degrees, the baseline starts 12 to the
    // left of the origin.
    const qreal ascent = font.face().metrics.ascent();
    for (const auto& origin : origins) {
        // Without the save and restore, each copy's shift and turn would add to those of the
        // copies before it.
        painter.save();
        painter.translate(origin.x, origin.y);
        painter.rotate(degrees);
        painter.drawText(QPointF(0, ascent), line);
        painter.restore();
    }
}

void TextPainter::draw_text_box(const Font& font, std::string_view text, const TextBox& box,
                                std::span<const TextSpanStyle> spans) {
    QPainter& painter = *state_->painter;
    const QFontMetricsF& metrics = font.face().metrics;
    painter.setFont(font.face().font);
    // For a line height of 20, ascent 12 and descent 4, the baseline lies at top + 2 + 12. A line
    // height below ascent plus descent makes the first part negative, and the glyphs overhang the
    // line box equally above and below.
    const auto baseline_at = [&](float top) {
        return top +
               (box.line_height - static_cast<float>(metrics.ascent() + metrics.descent())) / 2 +
               static_cast<float>(metrics.ascent());
    };
    // The drawn string may be elided or lack its line feed, so start and end give the line's bytes
    // in the full text, which is what span offsets count in.
    const auto draw_line = [&](const QString& line, std::size_t start, std::size_t end, float top) {
        const float baseline = baseline_at(top);
        const LineSpans line_spans{font, text, start, end, box.origin.x, box.origin.x + box.width, top,
                                   box.line_height, baseline};
        if (!spans.empty()) paint_span_backgrounds(painter, line_spans, spans);
        painter.drawText(QPointF(box.origin.x, baseline), line);
        if (!spans.empty()) paint_span_lines(painter, line_spans, spans);
    };
    if (box.lines != BoxLines::wrapped) {
        QString line = to_qstring(text);
        if (box.lines == BoxLines::one_line_elided)
            line = metrics.elidedText(line, Qt::ElideRight, box.width);
        else if (box.lines == BoxLines::one_line_elided_middle)
            line = metrics.elidedText(line, Qt::ElideMiddle, box.width);
        // The whole text's range is passed even after eliding; span runs are cut at the box's
        // right edge instead.
        draw_line(line, 0, text.size(), box.origin.y);
        return;
    }
    float top = box.origin.y;
    for (const auto& wrapped : wrap_text(text, font, box.width + 0.5f)) {
        QString line = to_qstring(text.substr(wrapped.start, wrapped.end - wrapped.start));
        // The line feed is dropped from the drawn copy only; wrapped.end still counts it.
        while (line.endsWith(QChar('\n')))
            line.chop(1);
        draw_line(line, wrapped.start, wrapped.end, top);
        top += box.line_height;
    }
}

// The state's `owned` stays empty, so destroying the result does not end the caller's painting.
// The caller's painter must outlive it.
TextPainter text_painter(QPainter& painter) {
    auto state = std::make_unique<PainterState>();
    state->painter = &painter;
    return TextPainter(std::move(state));
}

} // namespace brivanta::text
