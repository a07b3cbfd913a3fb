#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

// The caret over recognised text that cannot be edited: moves by grapheme or word and Home and
// End over logical lines, with or without extending the selection. Positions are byte offsets into
// the UTF-8 text, always on extended grapheme boundaries.
namespace brivanta::ocr {

// The largest grapheme boundary at or before the offset; the text length past it.
std::size_t floor_grapheme_boundary(std::string_view text, std::size_t offset);

// The logical line round the offset: its start and the start of its line break (or the text end).
std::pair<std::size_t, std::size_t> logical_line_bounds(std::string_view text, std::size_t offset);

// Where a word move from the caret lands: rightwards the first boundary at or after the end of the
// next word ending past the caret (the text length without one), leftwards the start of the
// nearest word starting before it (0 without one). A word is a segment holding a character that
// is not white space.
std::size_t word_move_target(std::string_view text, std::size_t caret, bool rightwards);

struct CaretMove {
    std::size_t anchor = 0;
    std::size_t caret = 0;
    friend bool operator==(const CaretMove&, const CaretMove&) = default;
};

// One move of the selection [start, end) (the caret at the start when `reversed`) by the key
// "left", "right", "home" or "end"; nothing for another key. Left and Right without `extend`
// collapse a selection to its near end first.
std::optional<CaretMove> move_readonly_caret(std::string_view text, std::size_t start, std::size_t end, bool reversed,
                                             std::string_view key, bool extend, bool by_word);

}  // namespace brivanta::ocr
