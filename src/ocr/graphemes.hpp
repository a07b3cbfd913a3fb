#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace brivanta::ocr {

// Byte offsets of the extended grapheme cluster boundaries of UTF-8 text, 0 and the length
// included.
std::vector<std::size_t> grapheme_boundaries(std::string_view text);

// True when every code point is Unicode White_Space (and the text is not empty).
bool is_white_space(std::string_view text);

// The code point that starts at `offset` and its byte length; an invalid byte reads as U+FFFD of
// length 1. `offset` must be below the text length.
struct CodePoint {
    char32_t value;
    std::size_t length;
};
CodePoint code_point_at(std::string_view text, std::size_t offset);

bool is_white_space_code_point(char32_t c);

} // namespace brivanta::ocr
