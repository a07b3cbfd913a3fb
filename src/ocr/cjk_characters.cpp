/*
 * Picks the CJK characters out of UTF-8 text by decoding one code point at a time and testing it
 * against fixed ranges.
 */
#include "ocr/cjk_characters.hpp"

#include "ocr/graphemes.hpp"

namespace brivanta::ocr {

namespace {

bool is_cjk(char32_t c) {
    // Starting at 0x3001 leaves out the ideographic space U+3000; ending at 0xFF60 leaves out the
    // half-width forms.
    return (c >= 0x3001 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF01 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x323AF);
}

} // namespace

std::vector<char32_t> collect_cjk_characters(std::string_view text) {
    std::vector<char32_t> found;
    for (std::size_t offset = 0; offset < text.size();) {
        const CodePoint point = code_point_at(text, offset);
        if (is_cjk(point.value)) found.push_back(point.value);
        offset += point.length;
    }
    return found;
}

} // namespace brivanta::ocr
