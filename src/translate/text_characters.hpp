#pragma once

#include <cstddef>
#include <string_view>

// The character classes the translation rules read: what counts as a letter, a number and white
// space, by the Unicode tables, so every script is judged alike.
namespace brivanta::translate {

// An ASCII letter or a non-ASCII character with the Alphabetic property.
bool is_letter(char32_t c);
// An ASCII digit or a character of general category Nd, Nl or No.
bool is_numeric(char32_t c);
bool is_ascii_digit(char32_t c);

// The text without White_Space characters at either end.
std::string_view trim_white_space(std::string_view text);
// The part of `text` before the first character that is not White_Space.
std::string_view leading_white_space(std::string_view text);

bool contains_numeric(std::string_view text);

// Unicode scalar values of valid UTF-8 text.
std::size_t character_count(std::string_view text);

}  // namespace brivanta::translate
