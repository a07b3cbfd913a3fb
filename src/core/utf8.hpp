#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brivanta::core {

// A byte that continues a UTF-8 character (10xxxxxx).
inline bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Whether `at` starts a character of `text` or is its very end.
inline bool is_utf8_boundary(std::string_view text, std::size_t at) {
    return at == text.size() || (at < text.size() && !is_utf8_continuation(text[at]));
}

// The start of the character that holds the byte at `at` (< text.size()); never before 0.
inline std::size_t utf8_character_start(std::string_view text, std::size_t at) {
    while (at > 0 && is_utf8_continuation(text[at])) --at;
    return at;
}

// The first `count` characters (Unicode scalar values) of valid UTF-8 `text`: the whole text when
// it has no more.
inline std::string_view utf8_prefix(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at) {
        if (!is_utf8_continuation(text[at]) && seen++ == count) break;
    }
    return text.substr(0, at);
}

// Appends one Unicode scalar value as UTF-8.
inline void append_utf8(std::string& out, char32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

}  // namespace brivanta::core
