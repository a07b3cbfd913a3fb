#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// The input method counts UTF-16 code units; text is kept as UTF-8. These convert at that boundary.
namespace brivanta::toolbar {

std::u16string to_utf16(std::string_view utf8);
std::string to_utf8(std::u16string_view utf16);
// Each end maps to the start of the character whose UTF-16 span holds it, or the text length at
// or past the end; returned ordered.
std::pair<std::size_t, std::size_t> utf16_range_to_byte_range(std::string_view text, std::size_t start,
                                                              std::size_t end);
// The UTF-16 units before the byte offset (clamped, moved back to a character start).
std::size_t byte_offset_to_utf16(std::string_view text, std::size_t offset);

}  // namespace brivanta::toolbar
