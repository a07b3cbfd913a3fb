/*
 * Computes caret and selection positions as byte offsets into UTF-8 text, holding no state between
 * calls. A move first snaps both selection ends to grapheme boundaries, works out which end is the
 * caret, and then takes its target from the boundary list, the word segments or the logical lines.
 * Boundaries and segments are recomputed from the text on each call, so an offset means something
 * only with the text it came from. ICU supplies the word segments, and an ICU failure leaves the
 * word list empty.
 */
#include "ocr/readonly_navigation.hpp"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ocr/graphemes.hpp"

namespace brivanta::ocr {

namespace {

// Expects one whole grapheme cluster, so CR LF, which is a single cluster, matches as one break.
// The longer byte strings are the UTF-8 forms of U+0085, U+2028 and U+2029.
bool is_line_break(std::string_view g) {
    return g == "\r\n" || g == "\r" || g == "\n" || g == "\xC2\x85" || g == "\xE2\x80\xA8" || g == "\xE2\x80\xA9";
}

struct Segment {
    std::size_t start = 0;
    std::size_t end = 0;
};

// The word segments (UAX #29) that hold a character other than white space.
std::vector<Segment> counting_word_segments(std::string_view text) {
    std::vector<Segment> segments;
    if (text.empty()) return segments;
    UErrorCode status = U_ZERO_ERROR;
    // A UText opened on UTF-8 reports byte positions, so the iterator's results index the text
    // directly.
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status), &utext_close);
    std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> breaks(ubrk_open(UBRK_WORD, nullptr, nullptr, 0, &status),
                                                                   &ubrk_close);
    // ICU calls do nothing once the status holds a failure, so one check covers both opens.
    if (U_FAILURE(status)) return segments;
    ubrk_setUText(breaks.get(), utext.get(), &status);
    if (U_FAILURE(status)) return segments;
    std::int32_t from = ubrk_first(breaks.get());
    for (std::int32_t to = ubrk_next(breaks.get()); to != UBRK_DONE; from = to, to = ubrk_next(breaks.get())) {
        const auto start = static_cast<std::size_t>(from), end = static_cast<std::size_t>(to);
        bool counts = false;
        // Stops at the first character that is not white space. For "a b" the segments are 0-1,
        // 1-2 and 2-3, and the middle one is dropped; punctuation counts.
        for (std::size_t i = start; i < end && !counts;) {
            const auto point = code_point_at(text, i);
            counts = !u_hasBinaryProperty(static_cast<UChar32>(point.value), UCHAR_WHITE_SPACE);
            i += point.length;
        }
        if (counts) segments.push_back({start, end});
    }
    return segments;
}

}  // namespace

std::size_t floor_grapheme_boundary(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    const auto bounds = grapheme_boundaries(text);
    // The first boundary past the offset has the answer just before it: with boundaries 0, 1, 4
    // and offset 2 the search finds 4 and the result is 1. This needs 0 to be in the list.
    return *(std::ranges::upper_bound(bounds, offset) - 1);
}

std::pair<std::size_t, std::size_t> logical_line_bounds(std::string_view text, std::size_t offset) {
    const auto bounds = grapheme_boundaries(text);
    std::size_t line_start = 0;
    for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
        if (!is_line_break(text.substr(bounds[k], bounds[k + 1] - bounds[k]))) continue;
        // An offset at the start of a break belongs to the line before it. In "ab\ncd" offset 2
        // gives 0-2, while offset 3 gives 3-5.
        if (bounds[k] >= offset) return {line_start, bounds[k]};
        line_start = bounds[k + 1];
    }
    return {line_start, text.size()};
}

std::size_t word_move_target(std::string_view text, std::size_t caret, bool rightwards) {
    const auto segments = counting_word_segments(text);
    if (rightwards) {
        for (const auto& s : segments) {
            // A caret already at a word's end moves on: in "foo bar" caret 1 goes to 3 and caret 3
            // goes to 7.
            if (s.end <= caret) continue;
            const auto bounds = grapheme_boundaries(text);
            return *std::ranges::lower_bound(bounds, s.end);
        }
        return text.size();
    }
    for (auto s = segments.rbegin(); s != segments.rend(); ++s) {
        // Strictly before the caret, so in "foo bar" caret 5 goes to 4, and caret 4 goes on to 0.
        if (s->start >= caret) continue;
        const auto start = floor_grapheme_boundary(text, s->start);
        if (start < caret) return start;
    }
    return 0;
}

std::optional<CaretMove> move_readonly_caret(std::string_view text, std::size_t start, std::size_t end, bool reversed,
                                             std::string_view key, bool extend, bool by_word) {
    const std::size_t a = floor_grapheme_boundary(text, start), b = floor_grapheme_boundary(text, end);
    const std::size_t low = std::min(a, b), high = std::max(a, b);
    // Extending moves the caret end and keeps the anchor: a reversed selection 2-5 has its anchor
    // at 5 and its caret at 2.
    const std::size_t anchor = reversed ? high : low, caret = reversed ? low : high;
    const auto bounds = grapheme_boundaries(text);
    std::size_t target = 0;
    if (key == "left") {
        // The collapse is the whole move, also for a word move; the caret does not go further.
        if (!extend && low < high) return CaretMove{low, low};
        // The caret is a boundary here, so the entry before it exists once 0 is ruled out.
        target = by_word ? word_move_target(text, caret, false)
                         : (caret == 0 ? 0 : *(std::ranges::lower_bound(bounds, caret) - 1));
    } else if (key == "right") {
        if (!extend && low < high) return CaretMove{high, high};
        target = by_word ? word_move_target(text, caret, true)
                         : (caret >= text.size() ? text.size() : *std::ranges::upper_bound(bounds, caret));
    } else if (key == "home") {
        target = by_word ? 0 : logical_line_bounds(text, caret).first;
    } else if (key == "end") {
        target = by_word ? text.size() : logical_line_bounds(text, caret).second;
    } else {
        return std::nullopt;
    }
    return extend ? CaretMove{anchor, target} : CaretMove{target, target};
}

}  // namespace brivanta::ocr
