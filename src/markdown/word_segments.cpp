/*
 * Cuts UTF-8 text into pieces and reports the cuts as byte offsets. word_boundaries runs ICU's
 * word break iterator over the bytes, and plain_word_boundaries splits those segments further at
 * grapheme clusters of word-break class Other. Both results begin with 0 and end with the text
 * length, so neighbouring offsets delimit one piece.
 */
#include "markdown/word_segments.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include "ocr/graphemes.hpp"

namespace brivanta::markdown {

std::vector<std::size_t> word_boundaries(std::string_view text) {
    std::vector<std::size_t> boundaries{0};
    UErrorCode status = U_ZERO_ERROR;
    // A UText over UTF-8 makes the iterator report byte offsets, so no conversion from UTF-16
    // positions is needed.
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    UBreakIterator* breaks = ubrk_open(UBRK_WORD, "", nullptr, 0, &status);
    if (U_SUCCESS(status)) {
        ubrk_setUText(breaks, utext, &status);
        for (int32_t at = ubrk_next(breaks); U_SUCCESS(status) && at != UBRK_DONE; at = ubrk_next(breaks))
            boundaries.push_back(static_cast<std::size_t>(at));
    }
    if (breaks) ubrk_close(breaks);
    if (utext) utext_close(utext);
    // After an ICU failure this leaves the whole text as one piece; empty text keeps the single 0.
    if (boundaries.back() != text.size()) boundaries.push_back(text.size());
    return boundaries;
}

std::vector<std::size_t> plain_word_boundaries(std::string_view text) {
    const auto words = word_boundaries(text);
    std::vector<std::size_t> boundaries{0};
    // Skips a repeated offset, as neighbouring cuts meet: a six-byte segment of two ideographs
    // asks for 0, 3, 3, 6, 6 and yields 0, 3, 6.
    const auto cut = [&](std::size_t at) {
        if (at != boundaries.back()) boundaries.push_back(at);
    };
    for (std::size_t w = 0; w + 1 < words.size(); ++w) {
        const auto segment = text.substr(words[w], words[w + 1] - words[w]);
        const auto clusters = ocr::grapheme_boundaries(segment);
        for (std::size_t c = 0; c + 1 < clusters.size(); ++c) {
            const char32_t first = ocr::code_point_at(segment, clusters[c]).value;
            if (u_getIntPropertyValue(static_cast<UChar32>(first), UCHAR_WORD_BREAK) != U_WB_OTHER) continue;
            cut(words[w] + clusters[c]);
            cut(words[w] + clusters[c + 1]);
        }
        cut(words[w + 1]);
    }
    return boundaries;
}

}  // namespace brivanta::markdown
