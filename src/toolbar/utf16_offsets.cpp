/*
 * Converts whole strings and cursor positions between UTF-8 bytes and UTF-16 code units. The walks
 * over UTF-8 decode one character at a time and step by the length the decoder reports, so a
 * position found this way falls between characters. The functions share no state, and offset
 * conversions rescan from the start of the text.
 */
#include "toolbar/utf16_offsets.hpp"

#include <algorithm>

#include "core/utf8.hpp"
#include "settings/text_rules.hpp"

namespace brivanta::toolbar {
namespace {

std::size_t utf16_units(char32_t cp) { return cp > 0xFFFF ? 2 : 1; }

std::size_t utf16_to_byte(std::string_view text, std::size_t units) {
    std::size_t counted = 0;
    for (std::size_t at = 0, length = 0; at < text.size(); at += length) {
        const char32_t cp = settings::decode_utf8_at(text, at, length);
        counted += utf16_units(cp);
        // The character that pushes the count past `units` holds that unit. With "a", U+1F600,
        // "b", units 1 and 2 both give byte 1, unit 3 gives byte 5 and unit 4 the length, 6.
        if (counted > units) return at;
    }
    return text.size();
}

}  // namespace

std::u16string to_utf16(std::string_view utf8) {
    std::u16string out;
    for (std::size_t at = 0, length = 0; at < utf8.size(); at += length) {
        const char32_t cp = settings::decode_utf8_at(utf8, at, length);
        if (cp > 0xFFFF) {
            // U+1F600 less 0x10000 is 0xF600: the top bits 0x3D give 0xD83D, the low ten bits
            // 0x200 give 0xDE00.
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string to_utf8(std::u16string_view utf16) {
    std::string out;
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // The bounds test comes before `utf16[i + 1]` is read, so a high surrogate ending the text
        // falls to the replacement branch.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;  // a lone surrogate
        }
        core::append_utf8(out, cp);
    }
    return out;
}

std::pair<std::size_t, std::size_t> utf16_range_to_byte_range(std::string_view text, std::size_t start,
                                                              std::size_t end) {
    const auto a = utf16_to_byte(text, start);
    const auto b = utf16_to_byte(text, end);
    return {std::min(a, b), std::max(a, b)};
}

std::size_t byte_offset_to_utf16(std::string_view text, std::size_t offset) {
    offset = offset < text.size() ? core::utf8_character_start(text, offset) : text.size();
    std::size_t units = 0;
    for (std::size_t at = 0, length = 0; at < offset; at += length)
        units += utf16_units(settings::decode_utf8_at(text, at, length));
    return units;
}

}  // namespace brivanta::toolbar
