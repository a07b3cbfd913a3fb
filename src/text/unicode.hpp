#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brivanta::text {

// Counts and case as the text engine sees UTF-8 text once decoded: bytes that are not valid
// UTF-8 each become a replacement character first, so these agree with what is shaped and drawn.

// UTF-16 units: the positions shaping and drawing address (as int, so callers check the limit).
std::size_t utf16_length(std::string_view text);
// Unicode code points (a surrogate pair is one).
std::size_t code_point_count(std::string_view text);
// The full Unicode lower-case mapping, locale-independent.
std::string lowercase(std::string_view text);
// The pieces between runs of Unicode White_Space, empty pieces left out.
std::vector<std::string> split_white_space(std::string_view text);
// The text without any Unicode White_Space character.
std::string remove_white_space(std::string_view text);

} // namespace brivanta::text
