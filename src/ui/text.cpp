#include "ui/text.hpp"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "ui/font_aliases.hpp"

namespace brivanta::ui {

namespace {

QColor to_qcolor(Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

// Index maps between the caller's UTF-8 bytes and Qt's UTF-16 units. A byte inside a multi-byte
// sequence maps to the start of its character.
struct IndexMap {
    std::vector<int> utf16_of_byte;
    std::vector<std::size_t> byte_of_utf16;
};

IndexMap build_index_map(std::string_view text) {
    IndexMap map;
    map.utf16_of_byte.resize(text.size() + 1);
    int utf16 = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        length = std::min(length, text.size() - i);
        for (std::size_t k = 0; k < length; ++k)
            map.utf16_of_byte[i + k] = utf16;
        const int units = length == 4 ? 2 : 1;
        for (int u = 0; u < units; ++u)
            map.byte_of_utf16.push_back(i);
        utf16 += units;
        i += length;
    }
    map.utf16_of_byte[text.size()] = utf16;
    map.byte_of_utf16.push_back(text.size());
    return map;
}

QString to_qstring(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QTextCharFormat format_of(const TextRun& run) {
    QTextCharFormat format;
    format.setFont(to_qfont(run.font));
    format.setForeground(to_qcolor(run.color));
    format.setFontUnderline(run.underline);
    format.setFontStrikeOut(run.strikethrough);
    if (run.background) format.setBackground(to_qcolor(*run.background));
    return format;
}

float natural_line_height(const QFont& font) {
    return static_cast<float>(QFontMetricsF(font).height());
}

} // namespace

FontSpec font_of(const TextStyle& style) {
    FontSpec font;
    if (style.family) font.family = *style.family;
    if (style.size) font.size = *style.size;
    if (style.weight) font.weight = *style.weight;
    if (style.italic) font.italic = *style.italic;
    return font;
}

QFont to_qfont(const FontSpec& spec) {
    QFont font;
    // Our own CJK face and the emoji face back the chosen one up before fontconfig's own list, so
    // Chinese text and emoji never fall to a face that draws boxes.
    font.setFamilies({QString::fromStdString(resolve_font_family(spec.family)),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Color Emoji")});
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.size))));
    font.setWeight(static_cast<QFont::Weight>(static_cast<int>(spec.weight)));
    font.setItalic(spec.italic);
    return font;
}

ShapedLine shape_line(std::string_view text, std::span<const TextRun> runs) {
    ShapedLine line;
    auto map = build_index_map(text);
    const TextRun fallback{};
    const TextRun& first = runs.empty() ? fallback : runs.front();
    auto layout = std::make_shared<QTextLayout>(to_qstring(text), to_qfont(first.font));
    QList<QTextLayout::FormatRange> formats;
    std::size_t byte = 0;
    for (std::size_t r = 0; r < runs.size() && byte < text.size(); ++r) {
        // The last run reaches to the end of the text.
        const std::size_t end =
            r + 1 == runs.size() ? text.size() : std::min(text.size(), byte + runs[r].length);
        QTextLayout::FormatRange range;
        range.start = map.utf16_of_byte[byte];
        range.length = map.utf16_of_byte[end] - range.start;
        range.format = format_of(runs[r]);
        formats.push_back(range);
        byte = end;
    }
    layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine qline = layout->createLine();
    if (qline.isValid()) qline.setPosition({0, 0});
    layout->endLayout();
    if (qline.isValid()) {
        line.width_ = static_cast<float>(qline.naturalTextWidth());
        line.ascent_ = static_cast<float>(qline.ascent());
        line.descent_ = static_cast<float>(qline.descent());
    } else {
        const QFontMetricsF metrics(to_qfont(first.font));
        line.ascent_ = static_cast<float>(metrics.ascent());
        line.descent_ = static_cast<float>(metrics.descent());
    }
    line.layout_ = std::move(layout);
    line.utf16_of_byte_ = std::move(map.utf16_of_byte);
    line.byte_of_utf16_ = std::move(map.byte_of_utf16);
    return line;
}

float ShapedLine::x_for_index(std::size_t index) const {
    if (!layout_ || layout_->lineCount() == 0) return 0;
    index = std::min(index, utf16_of_byte_.size() - 1);
    return static_cast<float>(layout_->lineAt(0).cursorToX(utf16_of_byte_[index]));
}

std::size_t ShapedLine::index_for_x(float x) const {
    if (!layout_ || layout_->lineCount() == 0) return 0;
    const int utf16 = layout_->lineAt(0).xToCursor(x, QTextLine::CursorBetweenCharacters);
    const auto clamped = std::clamp<std::size_t>(static_cast<std::size_t>(std::max(0, utf16)), 0,
                                                 byte_of_utf16_.size() - 1);
    return byte_of_utf16_[clamped];
}

void ShapedLine::paint(QPainter& painter, Point origin, float line_height) const {
    if (!layout_) return;
    const float top = origin.y + (line_height - (ascent_ + descent_)) / 2;
    // QTextLayout paints format backgrounds itself.
    layout_->draw(&painter, QPointF(origin.x, top));
}

std::vector<WrappedLine> wrap_text(std::string_view text, const FontSpec& font, float max_width) {
    std::vector<WrappedLine> lines;
    const auto map = build_index_map(text);
    QTextLayout layout(to_qstring(text), to_qfont(font));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(0.0f, max_width));
        const auto start = static_cast<std::size_t>(line.textStart());
        const auto end = static_cast<std::size_t>(line.textStart() + line.textLength());
        lines.push_back({map.byte_of_utf16[std::min(start, map.byte_of_utf16.size() - 1)],
                         map.byte_of_utf16[std::min(end, map.byte_of_utf16.size() - 1)],
                         static_cast<float>(line.naturalTextWidth())});
    }
    layout.endLayout();
    return lines;
}

float line_height_of(const TextStyle& style) {
    if (style.line_height) return *style.line_height;
    return natural_line_height(to_qfont(font_of(style)));
}

Size measure_text(std::string_view text, const TextStyle& style, std::optional<float> max_width) {
    const FontSpec font = font_of(style);
    const float line_height = line_height_of(style);
    if (style.no_wrap.value_or(false) || !max_width) {
        const QFontMetricsF metrics(to_qfont(font));
        float widest = 0;
        int lines = 0;
        for (const auto& part : to_qstring(text).split(QChar('\n'))) {
            widest = std::max(widest, static_cast<float>(metrics.horizontalAdvance(part)));
            ++lines;
        }
        return {std::ceil(widest), line_height * static_cast<float>(lines)};
    }
    const auto lines = wrap_text(text, font, *max_width);
    float widest = 0;
    for (const auto& l : lines)
        widest = std::max(widest, l.width);
    return {std::ceil(widest),
            line_height * static_cast<float>(std::max<std::size_t>(1, lines.size()))};
}

void paint_text(QPainter& painter, std::string_view text, const TextStyle& style,
                const Bounds& bounds) {
    const FontSpec spec = font_of(style);
    const QFont font = to_qfont(spec);
    const float line_height = line_height_of(style);
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(to_qcolor(style.color.value_or(rgb(0x000000))));
    const auto baseline_at = [&](float top) {
        return top + (line_height - static_cast<float>(metrics.ascent() + metrics.descent())) / 2 +
               static_cast<float>(metrics.ascent());
    };
    if (style.no_wrap.value_or(false)) {
        QString line = to_qstring(text);
        if (style.ellipsis.value_or(false))
            line = metrics.elidedText(line, Qt::ElideRight, bounds.size.width);
        painter.drawText(QPointF(bounds.origin.x, baseline_at(bounds.origin.y)), line);
        return;
    }
    float top = bounds.origin.y;
    for (const auto& l : wrap_text(text, spec, bounds.size.width + 0.5f)) {
        QString line = to_qstring(text.substr(l.start, l.end - l.start));
        while (line.endsWith(QChar('\n')))
            line.chop(1);
        painter.drawText(QPointF(bounds.origin.x, baseline_at(top)), line);
        top += line_height;
    }
}

std::vector<FontFamily> font_families() {
    std::vector<FontFamily> families;
    for (const auto& name : QFontDatabase::families())
        families.push_back({name.toStdString(), QFontDatabase::isScalable(name)});
    std::sort(families.begin(), families.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return families;
}

} // namespace brivanta::ui
