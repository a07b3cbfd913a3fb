#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "text/font.hpp"

namespace brivanta::text {

// A line of wrapped text: byte offsets into the text and the line's natural width, trailing spaces
// left out.
struct WrappedLine {
    std::size_t start = 0;
    std::size_t end = 0;
    float width = 0;
};

// Lines of `text` broken at every line feed (which stays at the end of its line) and at word
// boundaries (and inside words that alone are wider) to fit `max_width`.
std::vector<WrappedLine> wrap_text(std::string_view text, const Font& font, float max_width);

// The advance of the widest of the text's lines (split at line feeds only) and their count,
// which is one more than the number of line feeds.
struct LinesExtent {
    float widest = 0;
    std::size_t count = 0;
};
LinesExtent measure_lines(std::string_view text, const Font& font);

// The byte offsets of the characters before which a line may break (the Unicode line breaking
// rules), in increasing order.
std::vector<std::size_t> line_break_opportunities(std::string_view text);

} // namespace brivanta::text
