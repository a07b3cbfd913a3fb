/*
 * Turns raw byte offsets into positions between grapheme clusters and builds pointer placement,
 * caret keys, range selection, word lookup and truncation on them. A public function creates at
 * most one GraphemeBreaks for its text and passes it to the internal helpers, so a call opens ICU
 * once however many boundaries it needs. Offsets are usually clamped and moved to a character
 * start first, and only then given to the iterator. Nothing is kept between calls, but the
 * iterator reads the caller's bytes in place, so they must stay alive and unchanged while a call
 * runs.
 */
#include "annotation/text/edit_boundary.hpp"

#include <algorithm>
#include <memory>
#include <optional>

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include "core/utf8.hpp"

namespace brivanta::annotation {

namespace {

// Clamps to the length, then backs up to the first byte of the UTF-8 character. In "aé" (3 bytes)
// offset 2 lies inside é and gives 1, while offset 3 is the end and stays.
std::size_t character_start(std::string_view text, std::size_t offset) {
    // The length itself is a valid result, so the loop below must test it before reading
    // text[offset].
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && core::is_utf8_continuation(text[offset])) --offset;
    return offset;
}

// An ICU break iterator (character, that is grapheme, unless told otherwise) over the UTF-8
// bytes themselves, so its positions are byte offsets.
class GraphemeBreaks {
public:
    explicit GraphemeBreaks(std::string_view text, UBreakIteratorType kind = UBRK_CHARACTER) : length_(text.size()) {
        // ICU calls do nothing once the status holds a failure, so the two opens can share it and
        // be checked together.
        UErrorCode status = U_ZERO_ERROR;
        text_.reset(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
        breaks_.reset(ubrk_open(kind, "", nullptr, 0, &status));
        if (U_SUCCESS(status)) ubrk_setUText(breaks_.get(), text_.get(), &status);
        // Without an iterator the methods fall back to single bytes: every offset is a boundary
        // and a step moves by one.
        valid_ = U_SUCCESS(status);
    }

    // Not const, like the other queries, because ICU moves the iterator to answer. Each method
    // sets its own position and relies on none left by an earlier call.
    bool is_boundary(std::size_t offset) {
        if (offset == 0 || offset >= length_) return true;
        return !valid_ || ubrk_isBoundary(breaks_.get(), static_cast<int32_t>(offset)) != 0;
    }

    // The boundary after `offset`, or the length.
    std::size_t following(std::size_t offset) {
        if (offset >= length_) return length_;
        // The result must lie beyond the offset here too, or the loops that walk clusters would
        // never end.
        if (!valid_) return offset + 1;
        const int32_t next = ubrk_following(breaks_.get(), static_cast<int32_t>(offset));
        return next == UBRK_DONE ? length_ : static_cast<std::size_t>(next);
    }

    // The boundary before `offset`, or 0.
    std::size_t preceding(std::size_t offset) {
        if (offset == 0) return 0;
        if (!valid_) return offset - 1;
        const int32_t previous = ubrk_preceding(breaks_.get(), static_cast<int32_t>(std::min(offset, length_)));
        return previous == UBRK_DONE ? 0 : static_cast<std::size_t>(previous);
    }

    // The word segment that holds the character at `offset`: none without an iterator or when
    // the segment is spaces or punctuation.
    std::optional<std::pair<std::size_t, std::size_t>> word_around(std::size_t offset) {
        if (!valid_ || offset >= length_) return std::nullopt;
        const int32_t end = ubrk_following(breaks_.get(), static_cast<int32_t>(offset));
        // The rule status describes the boundary just found, so it has to be read before
        // ubrk_preceding moves the iterator.
        if (end == UBRK_DONE || ubrk_getRuleStatus(breaks_.get()) < UBRK_WORD_NONE_LIMIT) return std::nullopt;
        // Stepping back from the end, not from the offset, also works when the offset is the
        // word's first byte. In "hello world" offset 6 gives end 11 and start 6, whereas stepping
        // back from 6 would give 5.
        const int32_t start = ubrk_preceding(breaks_.get(), end);
        return std::pair{static_cast<std::size_t>(start == UBRK_DONE ? 0 : start), static_cast<std::size_t>(end)};
    }

private:
    // unique_ptr does not call its deleter on null, so a failed open needs no check here.
    struct TextCloser {
        void operator()(UText* text) const { utext_close(text); }
    };
    struct BreakCloser {
        void operator()(UBreakIterator* breaks) const { ubrk_close(breaks); }
    };
    std::size_t length_;
    std::unique_ptr<UText, TextCloser> text_;
    // Declared after text_ and therefore closed before it.
    std::unique_ptr<UBreakIterator, BreakCloser> breaks_;
    bool valid_ = false;
};

// Rounds down. With "e" plus a combining accent (3 bytes), offset 1 starts a character but not a
// cluster, so the result is 0; offset 3 is the end and stays 3.
std::size_t previous_boundary(GraphemeBreaks& breaks, std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return text.size();
    const std::size_t start = character_start(text, offset);
    return breaks.is_boundary(start) ? start : breaks.preceding(start);
}

std::size_t ceil_boundary(GraphemeBreaks& breaks, std::string_view text, std::size_t offset) {
    const std::size_t clamped = std::min(offset, text.size());
    const std::size_t start = character_start(text, clamped);
    // Both tests are needed: inside a character, its start may be a boundary yet lie before the
    // offset. In "aé" offset 2 has start 1, and following(1) gives 3.
    if (start == clamped && breaks.is_boundary(start)) return start;
    return breaks.following(start);
}

// Always moves on unless already at the end: a boundary is not returned for itself, unlike in
// ceil_boundary.
std::size_t next_boundary(GraphemeBreaks& breaks, std::string_view text, std::size_t offset) {
    return breaks.following(character_start(text, std::min(offset, text.size())));
}

std::pair<std::size_t, std::size_t> line_range(GraphemeBreaks& breaks, std::string_view text, std::size_t offset) {
    const std::size_t f = previous_boundary(breaks, text, offset);
    // The search starts before f, so a feed at f ends this line instead of starting it. In
    // "ab\ncd" offset 2 gives {0, 2} and offset 3 gives {3, 5}. With f at 0 there is nothing to
    // search, and f - 1 would wrap around.
    const std::size_t last_feed = f == 0 ? std::string_view::npos : text.rfind('\n', f - 1);
    const std::size_t start = last_feed == std::string_view::npos ? 0 : last_feed + 1;
    std::size_t end = text.find('\n', f);
    if (end == std::string_view::npos) {
        end = text.size();
    } else if (end > start && text[end - 1] == '\r') {
        // The carriage return belongs to the line ending: "ab\r\ncd" gives {0, 2} for its first
        // line. An empty line is excluded above, as the byte before it is not its own.
        --end;
    }
    return {start, end};
}

// The boundary after the first `clusters` clusters of [line_start, line_end), or the line end.
std::size_t boundary_after_clusters(GraphemeBreaks& breaks, std::size_t line_start, std::size_t line_end,
                                    std::size_t clusters) {
    std::size_t position = line_start;
    // A line with fewer clusters ends the walk early, which leaves the caret at its end.
    for (std::size_t i = 0; i < clusters && position < line_end; ++i) position = breaks.following(position);
    return std::min(position, line_end);
}

// A cluster that `to` cuts through still counts as one.
std::size_t count_clusters(GraphemeBreaks& breaks, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    for (std::size_t position = from; position < to; position = breaks.following(position)) ++count;
    return count;
}

}  // namespace

std::size_t previous_text_boundary(std::string_view text, std::size_t offset) {
    GraphemeBreaks breaks(text);
    return previous_boundary(breaks, text, offset);
}

std::size_t ceil_text_boundary(std::string_view text, std::size_t offset) {
    GraphemeBreaks breaks(text);
    return ceil_boundary(breaks, text, offset);
}

std::size_t next_text_boundary(std::string_view text, std::size_t offset) {
    GraphemeBreaks breaks(text);
    return next_boundary(breaks, text, offset);
}

std::pair<std::size_t, std::size_t> text_line_range(std::string_view text, std::size_t offset) {
    GraphemeBreaks breaks(text);
    return line_range(breaks, text, offset);
}

AnchorCaret text_selection_for_position(std::string_view text, std::size_t start, std::size_t end, bool reversed,
                                        std::size_t position, bool extend) {
    GraphemeBreaks breaks(text);
    const std::size_t caret = previous_boundary(breaks, text, position);
    if (!extend) return {caret, caret};
    // The anchor is the selection edge opposite the caret, rounded outward. Extending {2, 5} to
    // position 8 gives anchor 2, or 5 when reversed.
    if (start < end) {
        return {reversed ? ceil_boundary(breaks, text, end) : previous_boundary(breaks, text, start), caret};
    }
    // A collapsed caret may stand inside a cluster, so the anchor is rounded away from the new
    // caret to take in the whole cluster. With an accented "e" in bytes 0 to 3 and start 1, a
    // caret at 0 gets anchor 3 and a caret at 4 gets anchor 0.
    const std::size_t s = std::min(start, text.size());
    return {caret < s ? ceil_boundary(breaks, text, s) : previous_boundary(breaks, text, s), caret};
}

AnchorCaret move_text_caret(std::string_view text, std::size_t start, std::size_t end, bool reversed,
                            std::string_view key, bool shift, bool control) {
    GraphemeBreaks breaks(text);
    // The moving side of the selection, which is its start when reversed.
    const std::size_t c = std::min(reversed ? start : end, text.size());
    const std::size_t d = previous_boundary(breaks, text, c);
    const bool collapsed = start >= end;
    // An unknown key, or up and down with no line to go to, leaves the caret at this boundary.
    std::size_t f = d;
    if (key == "left") {
        if (shift || collapsed) {
            // When the caret stood inside a cluster, rounding down to d was already the step to
            // the left.
            f = d == c ? breaks.preceding(c) : d;
        } else {
            // Without Shift an arrow collapses the selection onto its edge instead of stepping:
            // {2, 5} becomes 2 on left and 5 on right.
            f = previous_boundary(breaks, text, start);
        }
    } else if (key == "right") {
        f = shift || collapsed ? breaks.following(c) : ceil_boundary(breaks, text, end);
    } else if (key == "home") {
        f = control ? 0 : line_range(breaks, text, d).first;
    } else if (key == "end") {
        f = control ? text.size() : line_range(breaks, text, d).second;
    } else if (key == "up" || key == "down") {
        const auto [line_start, line_end] = line_range(breaks, text, d);
        // The column is a number of clusters, not a horizontal distance, and is counted afresh
        // from the caret on each call.
        const std::size_t column = count_clusters(breaks, line_start, std::min(line_end, d));
        if (key == "up" && line_start > 0) {
            // line_start - 1 is the feed that ends the line above. In "abcd\nef" a caret at 7 has
            // column 2, the line above is {0, 4}, and the caret goes to 2.
            const auto [ts, te] = line_range(breaks, text, line_start - 1);
            f = boundary_after_clusters(breaks, ts, te, column);
        } else if (key == "down" && line_end < text.size()) {
            // One boundary step crosses either "\n" or "\r\n", since a CR LF pair is a single
            // cluster.
            const auto [ts, te] = line_range(breaks, text, next_boundary(breaks, text, line_end));
            f = boundary_after_clusters(breaks, ts, te, column);
        }
    }
    const std::size_t caret = previous_boundary(breaks, text, f);
    if (!shift) return {caret, caret};
    if (collapsed) {
        const std::size_t s = std::min(start, text.size());
        return {caret >= s ? previous_boundary(breaks, text, s) : ceil_boundary(breaks, text, s), caret};
    }
    return {reversed ? ceil_boundary(breaks, text, end) : previous_boundary(breaks, text, start), caret};
}

bool select_text_range(TextEditCaret& edit, std::string_view text, std::size_t start, std::size_t end) {
    if (end < start || !core::is_utf8_boundary(text, start) || !core::is_utf8_boundary(text, end)) return false;
    GraphemeBreaks breaks(text);
    // An empty range inside a cluster widens to that whole cluster, so the selection can end up
    // non-empty.
    edit.selection = {previous_boundary(breaks, text, start), ceil_boundary(breaks, text, end), false};
    edit.composition.reset();
    return true;
}

std::string_view truncate_to_graphemes(std::string_view text, std::size_t max_characters) {
    const auto characters = [](std::string_view piece) {
        // Every UTF-8 character has exactly one byte that is not a continuation, so counting those
        // counts characters.
        return static_cast<std::size_t>(std::count_if(piece.begin(), piece.end(), [](char b) { return !core::is_utf8_continuation(b); }));
    };
    if (characters(text) <= max_characters) return text;
    GraphemeBreaks breaks(text);
    std::size_t taken = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = breaks.following(end);
        const std::size_t count = characters(text.substr(end, next - end));
        // A cluster is taken whole or not at all, so the result can fall short of the limit. For
        // "a" and an "e" with a combining accent, limit 2 keeps only "a", as the second cluster
        // would bring the count to 3. A first cluster above the limit gives an empty view.
        if (taken + count > max_characters) break;
        taken += count;
        end = next;
    }
    return text.substr(0, end);
}

std::optional<std::pair<std::size_t, std::size_t>> text_word_range(std::string_view text, std::size_t offset) {
    // Needed before size() - 1 below, which would wrap around on an empty text.
    if (text.empty()) return std::nullopt;
    // At the end of the text the word is the one the caret closes.
    const std::size_t at = offset >= text.size() ? character_start(text, text.size() - 1) : character_start(text, offset);
    GraphemeBreaks words(text, UBRK_WORD);
    return words.word_around(at);
}

}  // namespace brivanta::annotation
