#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "text/font.hpp"

namespace brivanta::text {

// A place the caret may stand: its byte offset into the shaped text and its UTF-16 offset, the
// unit the design's positions count in.
struct CaretStop {
    std::size_t byte = 0;
    std::size_t utf16 = 0;
    friend bool operator==(const CaretStop&, const CaretStop&) = default;
};

// The Qt objects behind a shaped line; text/'s own files reach them through `shaped()`.
struct ShapedText;

// Text shaped with one font as one unbroken line. Positions are pixels from the line's left edge;
// indices are byte offsets into the shaped text, and a byte inside a character stands for the
// start of that character. Cheap to copy; copies share the shaping.
class ShapedLine {
public:
    // The width the line occupies, trailing spaces included. Not the caret x of its end: a
    // right-to-left run ends at its left edge.
    float width() const;
    // The height of the line's tallest run (a fallback face may be taller than the font).
    float height() const;
    std::size_t utf16_length() const;

    // Every character start the shaper lets a caret stand on (grapheme cluster boundaries),
    // always with the start and the end of the text.
    std::vector<CaretStop> caret_stops() const;
    // Whether the caret may stand before the UTF-16 unit at `utf16` (or at the end).
    bool is_cursor_position(std::size_t utf16) const;

    // The x of the caret before the character holding byte `index` (the end's at or past it).
    float x_for_index(std::size_t index) const;
    // The byte index of the character edge nearest to `x`.
    std::size_t index_for_x(float x) const;

    const ShapedText& shaped() const { return *shaped_; }

private:
    friend ShapedLine shape_line(std::string_view text, const Font& font);
    explicit ShapedLine(std::shared_ptr<const ShapedText> shaped) : shaped_(std::move(shaped)) {}

    std::shared_ptr<const ShapedText> shaped_;
};

ShapedLine shape_line(std::string_view text, const Font& font);

} // namespace brivanta::text
