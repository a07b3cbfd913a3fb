/*
 * Counts characters and finds the byte ranges an edit removes, leaving the cluster rules to the
 * annotation text helpers.
 */
#include "toolbar/text_edit_ranges.hpp"

#include <algorithm>

#include "annotation/text/edit_boundary.hpp"
#include "core/utf8.hpp"

namespace brivanta::toolbar {

std::size_t character_count(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char b) { return !core::is_utf8_continuation(b); }));
}

ByteRange widened_selection(std::string_view text, std::size_t start, std::size_t end) {
    return {annotation::previous_text_boundary(text, start), annotation::ceil_text_boundary(text, end)};
}

ByteRange deletion_range_for_key(std::string_view text, std::size_t start, std::size_t end, bool backspace) {
    if (start != end) return widened_selection(text, start, end);
    // Stepping back one byte first finds the cluster before the caret: after a single three-byte
    // character the caret is 3, so the search starts at 2 and the range is 0 to 3.
    if (backspace) return {start == 0 ? 0 : annotation::previous_text_boundary(text, start - 1), start};
    return {start, annotation::next_text_boundary(text, start)};
}

}  // namespace brivanta::toolbar
