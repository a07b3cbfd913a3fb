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
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(ubrk_open(UBRK_CHARACTER, nullptr, nullptr, 0, &status),
                                                                  &ubrk_close);
    if (U_FAILURE(status)) {
        boundaries.push_back(text.size());
        return boundaries;
    }
    ubrk_setUText(breaks.get(), utext.get(), &status);
    ubrk_first(breaks.get());
    for (int32_t at = ubrk_next(breaks.get()); at != UBRK_DONE; at = ubrk_next(breaks.get())) {
        boundaries.push_back(static_cast<std::size_t>(at));
    }
    if (boundaries.back() != text.size()) boundaries.push_back(text.size());
    return boundaries;
}

bool is_white_space(std::string_view text) {
    if (text.empty()) return false;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
        if (i + length > text.size()) return false;
        UChar32 c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (!u_hasBinaryProperty(c, UCHAR_WHITE_SPACE)) return false;
        i += length;
    }
    return true;
}

}  // namespace brivanta::ocr
