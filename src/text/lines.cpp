#include "text/lines.hpp"

#include <QTextBoundaryFinder>

#include <algorithm>

#include "text/qt_objects.hpp"

namespace brivanta::text {

std::vector<WrappedLine> wrap_text(std::string_view text, const Font& font, float max_width) {
    std::vector<WrappedLine> lines;
    const auto characters = character_offsets(text);
    // A line feed must end its line: the layout breaks only at a line separator, which takes
    // the same one UTF-16 unit, so the offsets below still map to the text's bytes.
    QString laid_out = to_qstring(text);
    laid_out.replace(QChar('\n'), QChar(QChar::LineSeparator));
    QTextLayout layout(laid_out, font.face().font);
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
        lines.push_back({character_of_utf16(characters, start).byte,
                         character_of_utf16(characters, end).byte,
                         static_cast<float>(line.naturalTextWidth())});
    }
    layout.endLayout();
    return lines;
}

LinesExtent measure_lines(std::string_view text, const Font& font) {
    LinesExtent extent;
    for (const auto& part : to_qstring(text).split(QChar('\n'))) {
        extent.widest = std::max(extent.widest,
                                 static_cast<float>(font.face().metrics.horizontalAdvance(part)));
        ++extent.count;
    }
    return extent;
}

std::vector<std::size_t> line_break_opportunities(std::string_view text) {
    std::vector<std::size_t> breaks;
    const QString qt_text = to_qstring(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, qt_text);
    const auto length = static_cast<std::size_t>(qt_text.size());
    for (const CaretStop& character : character_offsets(text)) {
        // The finder calls the start of the text a break too; no line ever starts before it.
        if (character.utf16 == 0 || character.utf16 >= length) continue;
        finder.setPosition(static_cast<qsizetype>(character.utf16));
        if (finder.boundaryReasons().testFlag(QTextBoundaryFinder::BreakOpportunity))
            breaks.push_back(character.byte);
    }
    return breaks;
}

} // namespace brivanta::text
