#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Small text rules that the settings formats share: trimming, ASCII case folding, UTF-8 checks
// and the number forms that stored texts and command lines use.
namespace brivanta::settings {

// Removes Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view trim_unicode(std::string_view text);

// Lower-cases A-Z and leaves every other byte unchanged.
std::string ascii_lower(std::string_view text);

bool equals_ascii_case_insensitive(std::string_view a, std::string_view b);

bool is_valid_utf8(std::string_view bytes);

// An unsigned decimal number with one optional leading "+": no blanks, no "-", no overflow.
std::optional<std::uint32_t> parse_u32_decimal(std::string_view text);

// The same for hexadecimal digits (either case), without any prefix.
std::optional<std::uint32_t> parse_u32_hex(std::string_view text);

// Whether the text holds a control character (C0, DEL or C1), tab and line breaks included.
bool has_control_character(std::string_view text);

}  // namespace brivanta::settings
