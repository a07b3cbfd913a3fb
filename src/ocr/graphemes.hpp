#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace brivanta::ocr {

// Byte offsets of the extended grapheme cluster boundaries of UTF-8 text, 0 and the length included.
std::vector<std::size_t> grapheme_boundaries(std::string_view text);

// True when every code point is Unicode White_Space (and the text is not empty).
bool is_white_space(std::string_view text);

}  // namespace brivanta::ocr
