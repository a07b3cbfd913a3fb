#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Small text rules that the settings formats share: trimming, ASCII case folding, UTF-8 checks
// and the number forms that stored texts and command lines use.
namespace brivanta::settings {

// Whether `c` has the Unicode White_Space property.
bool is_white_space(char32_t c);

// Removes Unicode white space (the White_Space property) from both ends of UTF-8 text.
std::string_view trim_unicode(std::string_view text);

bool is_valid_utf8(std::string_view bytes);

// The character that starts at byte `at` (< text.size()); `length` receives its byte count. A byte
// that starts no complete sequence reads as U+FFFD of length 1.
char32_t decode_utf8_at(std::string_view text, std::size_t at, std::size_t& length);

// An unsigned decimal number with one optional leading "+": no blanks, no "-", no overflow.
std::optional<std::uint32_t> parse_u32_decimal(std::string_view text);

// The same for hexadecimal digits (either case), without any prefix.
std::optional<std::uint32_t> parse_u32_hex(std::string_view text);

// Whether the text holds a control character (C0, DEL or C1), tab and line breaks included.
bool has_control_character(std::string_view text);

// Calls `visit` with each line of an INI text of earlier versions: split at line feeds, a carriage
// return before one dropped, a last line without a line feed kept.
template <class Visit> void for_each_ini_line(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        auto line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        visit(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

}  // namespace brivanta::settings
