/*
 * Classifies code points and trims, scans and counts UTF-8 text by character. ASCII is decided by
 * plain range checks and everything else by ICU properties. The scanning functions step by each
 * decoded character's length, so they never cut a character apart.
 */
#include "translate/text_characters.hpp"

#include <unicode/uchar.h>

#include "core/utf8.hpp"
#include "ocr/graphemes.hpp"

namespace brivanta::translate {

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_letter(char32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

// "½" and "Ⅷ" count, while "三" does not, as its category is a letter. The class overlaps with
// `is_letter`: "Ⅷ" is in both.
bool is_numeric(char32_t c) {
    if (c < 0x80) return is_ascii_digit(c);
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::string_view leading_white_space(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = ocr::code_point_at(text, at);
        if (!ocr::is_white_space_code_point(c.value)) break;
        at += c.length;
    }
    return text.substr(0, at);
}

std::string_view trim_white_space(std::string_view text) {
    text.remove_prefix(leading_white_space(text).size());
    while (!text.empty()) {
        // The last character may take several bytes, as U+3000 takes three, so its first byte is
        // found before decoding and the whole character is removed.
        const std::size_t lead = core::utf8_character_start(text, text.size() - 1);
        if (!ocr::is_white_space_code_point(ocr::code_point_at(text, lead).value)) break;
        text = text.substr(0, lead);
    }
    return text;
}

bool contains_numeric(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto c = ocr::code_point_at(text, at);
        if (is_numeric(c.value)) return true;
        at += c.length;
    }
    return false;
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    // Every byte that is not a continuation byte starts a character: "中文a" has 7 bytes and counts
    // as 3.
    for (const char c : text) count += core::is_utf8_continuation(c) ? 0U : 1U;
    return count;
}

}  // namespace brivanta::translate
