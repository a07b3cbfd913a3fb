/*
 * Cuts UTF-8 text into grapheme clusters with ICU and decodes single code points by hand. Offsets
 * are bytes throughout, so results can slice the original string. The white space test walks the
 * text by the lengths the decoder returns, which are at least 1, so it ends even on malformed
 * bytes.
 */
#include "ocr/graphemes.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <memory>

namespace brivanta::ocr {

std::vector<std::size_t> grapheme_boundaries(std::string_view text) {
    std::vector<std::size_t> boundaries{0};
    if (text.empty()) return boundaries;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status),
        &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(
        ubrk_open(UBRK_CHARACTER, nullptr, nullptr, 0, &status), &ubrk_close);
    // Both opens share one status, so a failure of either lands here and the whole text counts as
    // one cluster.
    if (U_FAILURE(status)) {
        boundaries.push_back(text.size());
        return boundaries;
    }
    ubrk_setUText(breaks.get(), utext.get(), &status);
    ubrk_first(breaks.get());
    for (int32_t at = ubrk_next(breaks.get()); at != UBRK_DONE; at = ubrk_next(breaks.get())) {
        boundaries.push_back(static_cast<std::size_t>(at));
    }
    // Makes the text length the last boundary without adding it twice.
    if (boundaries.back() != text.size()) boundaries.push_back(text.size());
    return boundaries;
}

CodePoint code_point_at(std::string_view text, std::size_t offset) {
    const auto lead = static_cast<unsigned char>(text[offset]);
    // The high bits of the lead byte give the length: 0xE2 >> 4 is 14, so three bytes. A stray
    // continuation byte matches no case and gets 0.
    const std::size_t length = lead < 0x80         ? 1
                               : (lead >> 5) == 6  ? 2
                               : (lead >> 4) == 14 ? 3
                               : (lead >> 3) == 30 ? 4
                                                   : 0;
    if (length == 0 || offset + length > text.size()) return {U'\uFFFD', 1};
    if (length == 1) return {lead, 1};
    // Keeps only the payload bits of the lead byte; for length 3 the mask is 0x0F.
    char32_t value = lead & (0x7Fu >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[offset + k]);
        if ((next & 0xC0) != 0x80) return {U'\uFFFD', 1};
        value = (value << 6) | (next & 0x3Fu);
    }
    return {value, length};
}

bool is_white_space_code_point(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool is_white_space(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint c = code_point_at(text, i);
        if (!is_white_space_code_point(c.value)) return false;
        i += c.length;
    }
    return true;
}

} // namespace brivanta::ocr
