/*
 * Filters key text for the query field and cuts the query back by one grapheme.
 */
#include "ocr/find/find_query_edit.hpp"

#include "ocr/graphemes.hpp"

namespace brivanta::ocr {

bool is_query_text(std::string_view text, bool control, bool alt, bool platform, bool function) {
    if (text.empty() || control || alt || platform || function) return false;
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and fail the `< 0x20`
        // test without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

void drop_last_query_grapheme(std::string& query) {
    const auto boundaries = grapheme_boundaries(query);
    // "ab" has boundaries 0, 1, 2, so it is cut to 1 byte.
    query.resize(boundaries.size() >= 2 ? boundaries[boundaries.size() - 2] : 0);
}

}  // namespace brivanta::ocr
