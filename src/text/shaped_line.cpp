/*
 * Shapes text once with QTextLayout and answers width, caret and hit-test questions from the
 * result. Qt addresses text in UTF-16 units while callers use bytes, so shape_line stores a table
 * of both offsets beside the layout. The position queries go through that table, and the layout is
 * not changed after shaping.
 */
#include "text/shaped_line.hpp"

#include <algorithm>

#include "text/qt_objects.hpp"

namespace brivanta::text {

namespace {

// Far wider than any line: the line never wraps, and its caret positions do not depend on it.
constexpr qreal kUnboundedWidth = 1'000'000.0;

} // namespace

// Steps back from the first stop past the byte. The table must be sorted and begin at 0, so there
// is always a stop to step back to. For "aé" the stops are at bytes 0, 1 and 3: byte 2 gives the
// stop at 1, and byte 9 the end pair.
const CaretStop& character_of_byte(const std::vector<CaretStop>& characters, std::size_t byte) {
    return *std::prev(std::upper_bound(
        characters.begin(), characters.end(), byte,
        [](std::size_t value, const CaretStop& stop) { return value < stop.byte; }));
}

// For an emoji followed by "b" the units are 0, 2 and 3, so unit 1, the low surrogate, gives the
// emoji's start.
const CaretStop& character_of_utf16(const std::vector<CaretStop>& characters, std::size_t utf16) {
    return *std::prev(std::upper_bound(
        characters.begin(), characters.end(), utf16,
        [](std::size_t value, const CaretStop& stop) { return value < stop.utf16; }));
}

std::vector<CaretStop> character_offsets(std::string_view text) {
    std::vector<CaretStop> table;
    std::size_t utf16 = 0;
    for (std::size_t byte = 0; byte < text.size();) {
        table.push_back({byte, utf16});
        const auto lead = static_cast<unsigned char>(text[byte]);
        // Four-byte characters take a surrogate pair, the others one unit. "a€😀" gives bytes 0, 1,
        // 4 and units 0, 1, 2, then the end pair 8, 4.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        utf16 += length == 4 ? 2 : 1;
        byte += length;
    }
    // Uses the text's size rather than the running byte, which a character cut short at the end
    // would carry too far.
    table.push_back({text.size(), utf16});
    return table;
}

ShapedLine shape_line(std::string_view text, const Font& font) {
    auto shaped = std::make_shared<ShapedText>(to_qstring(text), font.face().font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    shaped->layout.setTextOption(option);
    shaped->layout.beginLayout();
    QTextLine line = shaped->layout.createLine();
    // Setting the width is what lays the glyphs out, so it must come between beginLayout and
    // endLayout.
    if (line.isValid()) line.setLineWidth(kUnboundedWidth);
    shaped->layout.endLayout();
    // Built from the UTF-8 bytes, since the layout's QString no longer knows them.
    shaped->characters = character_offsets(text);
    return ShapedLine(std::move(shaped));
}

float ShapedLine::width() const {
    const QTextLine line = shaped_->layout.lineAt(0);
    return line.isValid() ? static_cast<float>(line.horizontalAdvance()) : 0.0F;
}

float ShapedLine::height() const {
    const QTextLine line = shaped_->layout.lineAt(0);
    return line.isValid() ? static_cast<float>(line.height()) : 0.0F;
}

std::size_t ShapedLine::utf16_length() const {
    return static_cast<std::size_t>(shaped_->layout.text().size());
}

std::vector<CaretStop> ShapedLine::caret_stops() const {
    std::vector<CaretStop> stops = shaped_->characters;
    // Copied before erasing, because erase_if moves stops while the test still needs the length.
    const std::size_t length = stops.back().utf16;
    // An "e" with a combining acute has stops at units 0, 1 and 2; unit 1 lies inside the cluster
    // and goes. The two ends stay whatever the shaper says.
    std::erase_if(stops, [&](const CaretStop& stop) {
        return stop.utf16 != 0 && stop.utf16 != length && !is_cursor_position(stop.utf16);
    });
    return stops;
}

bool ShapedLine::is_cursor_position(std::size_t utf16) const {
    return shaped_->layout.isValidCursorPosition(static_cast<int>(utf16));
}

float ShapedLine::x_for_index(std::size_t index) const {
    const QTextLine line = shaped_->layout.lineAt(0);
    if (!line.isValid()) return 0.0F;
    const auto utf16 = character_of_byte(shaped_->characters, index).utf16;
    return static_cast<float>(line.cursorToX(static_cast<int>(utf16)));
}

std::size_t ShapedLine::index_for_x(float x) const {
    const QTextLine line = shaped_->layout.lineAt(0);
    if (!line.isValid()) return 0;
    const int utf16 = line.xToCursor(x, QTextLine::CursorBetweenCharacters);
    // A negative cursor would become a huge unsigned index and select the end, so it is raised to
    // 0 first.
    return character_of_utf16(shaped_->characters, static_cast<std::size_t>(std::max(0, utf16)))
        .byte;
}

} // namespace brivanta::text
