/*
 * Checks the style runs, paragraphs, links and tables laid over a plain text, and keeps runs and
 * paragraphs aligned while that text is edited. sync_rich_text_to_text reduces a whole-text change
 * to one replaced range and passes it to replace_rich_text_range, which rebuilds the runs, adjusts
 * the paragraphs and ends in normalize_runs. The edit functions rely on what validate_rich_text
 * checks: runs in ascending order without overlap, and one paragraph per line. They also need the
 * old text, because the stored offsets refer to it.
 */
#include "annotation/text/rich_text.hpp"

#include <algorithm>
#include <cmath>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "core/utf8.hpp"
#include "core/ascii.hpp"

namespace brivanta::annotation {

namespace {

constexpr std::size_t kMaxRuns = 16384;
constexpr std::size_t kMaxParagraphs = 8192;
constexpr std::size_t kMaxLinks = 1024;
constexpr std::size_t kMaxTables = 64;
// This limit covers the cells of all tables together, not each table.
constexpr std::size_t kMaxCells = 4096;
constexpr std::uint32_t kMaxColor = 0xFFFFFF;

using core::is_utf8_continuation;

bool color_above(const std::optional<std::uint32_t>& color) { return color && *color > kMaxColor; }

bool finite_within(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

bool has_ascii_prefix_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && core::equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

bool link_is_valid(std::string_view link) {
    if (link.size() < 8 || link.size() > 2048) return false;
    bool prefixed = false;
    for (const std::string_view prefix : {"http://", "https://", "mailto:"}) {
        if (has_ascii_prefix_ignoring_case(link, prefix) && link.size() > prefix.size() &&
            !is_utf8_continuation(link[prefix.size()])) {
            prefixed = true;
            break;
        }
    }
    if (!prefixed) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(link.data());
    const auto length = static_cast<std::int32_t>(link.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // U8_NEXT moves `i` past the whole sequence, which is why the loop has no step of its own,
        // and yields a negative value for malformed UTF-8.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F) || u_isUWhiteSpace(c)) return false;
    }
    return true;
}

bool run_is_invalid(const Run& run, std::uint32_t previous_end, std::string_view text, std::size_t link_count) {
    const auto& style = run.style;
    // The order of the tests matters: start < end ≤ size is settled before text[run.start] is
    // read. Gaps between runs are allowed, overlaps are not: after [0, 3) a run may start at 3 but
    // not at 2.
    return run.start < previous_end || run.start >= run.end || run.end > text.size() ||
           (run.start != 0 && is_utf8_continuation(text[run.start])) ||
           (run.end < text.size() && is_utf8_continuation(text[run.end])) ||
           (style.size && !finite_within(*style.size, 0.1F, 10.0F)) || color_above(style.color) ||
           color_above(style.background) || (style.link && *style.link >= link_count);
}

// Indents may be negative, spacing may not. Absent optional values pass, since they leave nothing
// to check.
bool paragraph_is_invalid(const Paragraph& p, std::size_t table_count) {
    return !finite_within(p.indent, -64.0F, 64.0F) || !finite_within(p.first_indent, -64.0F, 64.0F) ||
           !finite_within(p.space_before, 0.0F, 64.0F) || !finite_within(p.space_after, 0.0F, 64.0F) ||
           (p.line_height && !finite_within(*p.line_height, 0.5F, 10.0F)) || color_above(p.background) ||
           color_above(p.quote_bar) || color_above(p.rule_after) ||
           (p.table_row && p.table_row->table >= table_count);
}

bool table_is_invalid(const Table& table) {
    if (table.columns == 0 || table.columns > 256 || !finite_within(table.padding, 0.0F, 64.0F) ||
        color_above(table.border)) {
        return true;
    }
    const Cell* previous = nullptr;
    // Cells must come sorted by row, then column, without overlap in a row. A cell at column 1
    // with span 2 covers columns 1 and 2, so the next one in that row starts at 3 or later.
    for (const Cell& cell : table.cells) {
        if (cell.col_span == 0) return true;
        if (previous != nullptr) {
            if (cell.row < previous->row) return true;
            if (cell.row == previous->row && cell.col < previous->col + previous->col_span) return true;
        }
        // The 16-bit operands widen to int before the addition, so a large column plus span cannot
        // wrap round and pass.
        if (cell.col + cell.col_span > table.columns || color_above(cell.background)) return true;
        previous = &cell;
    }
    return false;
}

// The run holding byte `position`: the first run ending after it, if it also starts at or before.
const Run* run_containing(const std::vector<Run>& runs, std::uint32_t position) {
    // The binary search needs ascending run ends. With runs [0, 3) and [5, 8), position 3 finds
    // the second run, whose start of 5 shows that the position lies in a gap; position 5 is inside
    // it.
    const auto it = std::upper_bound(runs.begin(), runs.end(), position,
                                     [](std::uint32_t p, const Run& run) { return p < run.end; });
    if (it == runs.end() || it->start > position) return nullptr;
    return &*it;
}

std::uint32_t line_feeds(std::string_view text) {
    return static_cast<std::uint32_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// Presence counts, not value: bold set to false still overrides the object's style, so such a run
// must be kept.
bool RunStyle::has_attribute() const {
    return font || size || color || background || link || bold || italic || underline || strike ||
           baseline != Baseline::Normal;
}

bool operator==(const RichText& a, const RichText& b) {
    if (a.runs != b.runs || a.paragraphs != b.paragraphs || a.tables != b.tables ||
        a.card_fill != b.card_fill || a.plain != b.plain || a.links.size() != b.links.size()) {
        return false;
    }
    // The sizes already match here, so one index serves both lists. Both lists must hold non-null
    // pointers, as validate_rich_text demands.
    for (std::size_t i = 0; i < a.links.size(); ++i) {
        if (*a.links[i] != *b.links[i]) return false;
    }
    return true;
}

std::uint64_t count_text_lines(std::string_view text) {
    return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

std::optional<std::string> validate_rich_text(const RichText& rich, std::string_view text) {
    std::size_t cells = 0;
    for (const Table& table : rich.tables) cells += table.cells.size();
    // Run offsets are 32-bit, hence the limit on the text size. The text "a\nb" needs exactly two
    // paragraphs.
    if (text.size() >= (std::uint64_t{1} << 32) || rich.runs.size() > kMaxRuns ||
        rich.paragraphs.size() > kMaxParagraphs || rich.paragraphs.size() != count_text_lines(text) ||
        rich.links.size() > kMaxLinks || rich.tables.size() > kMaxTables || cells > kMaxCells ||
        color_above(rich.card_fill)) {
        return "文字局部样式数量超限或段落与正文不一致";
    }
    std::uint32_t previous_end = 0;
    for (const Run& run : rich.runs) {
        if (run_is_invalid(run, previous_end, text, rich.links.size())) return "文字样式片段范围或取值无效";
        previous_end = run.end;
    }
    for (const Paragraph& paragraph : rich.paragraphs) {
        if (paragraph_is_invalid(paragraph, rich.tables.size())) return "文字段落格式无效";
    }
    for (const auto& link : rich.links) {
        if (!link || !link_is_valid(*link)) return "文字链接无效";
    }
    for (const Table& table : rich.tables) {
        if (table_is_invalid(table)) return "文字表格结构无效";
    }
    return std::nullopt;
}

std::size_t normalize_runs(RichText& rich) {
    std::vector<Run> out;
    out.reserve(rich.runs.size());
    for (const Run& run : rich.runs) {
        // Dropping an empty run here also lets its neighbours meet: bold [0, 3), empty [3, 3),
        // bold [3, 5) become bold [0, 5).
        if (run.start >= run.end || !run.style.has_attribute()) continue;
        if (!out.empty() && out.back().end == run.start && out.back().style == run.style) {
            out.back().end = run.end;
        } else {
            out.push_back(run);
        }
    }
    rich.runs = std::move(out);
    return rich.runs.size();
}

void replace_rich_text_range(RichText& rich, std::string_view old_text, std::uint32_t start,
                             std::uint32_t end, std::string_view inserted) {
    // A range outside the text or inside a character is a caller fault; refusing it without change
    // keeps the runs aligned with the text.
    if (start > end || end > old_text.size() || (start < old_text.size() && is_utf8_continuation(old_text[start])) ||
        (end < old_text.size() && is_utf8_continuation(old_text[end]))) {
        return;
    }
    const auto old_length = static_cast<std::uint32_t>(old_text.size());
    const auto inserted_length = static_cast<std::uint32_t>(inserted.size());

    // 1. The style typed text takes: from the character before the caret on its line, else from
    // the character after the range; a link only continues when both sides carry it.
    RunStyle inherited;
    if (start > 0 && old_text[start - 1] != '\n') {
        // Steps back over continuation bytes to the first byte of the character before the caret.
        std::uint32_t first_byte = start - 1;
        while (first_byte > 0 && is_utf8_continuation(old_text[first_byte])) --first_byte;
        // When that character has no run, the typed text stays without local style; the character
        // after the range is consulted only at the start of a line.
        if (const Run* before = run_containing(rich.runs, first_byte)) {
            inherited = before->style;
            // Typing inside a link extends it, while typing at its end does not, because the
            // character after the range lacks the same link.
            const Run* after = end < old_length ? run_containing(rich.runs, end) : nullptr;
            if (!(after != nullptr && after->style.link && after->style.link == inherited.link)) {
                inherited.link.reset();
            }
        }
    } else if (end < old_length) {
        if (const Run* after = run_containing(rich.runs, end)) {
            inherited = after->style;
            inherited.link.reset();
        }
    }

    // 2. The runs before, the inserted run, the runs after shifted by the length change.
    std::vector<Run> runs;
    // Each run gives at most one piece, except the one that may span the whole range and gives
    // two; the inserted run is the other extra.
    runs.reserve(rich.runs.size() + 2);
    for (const Run& run : rich.runs) {
        // A run reaching into the range is cut at `start`; any part of it beyond `end` is added
        // again below.
        if (run.start < start) runs.push_back({run.start, std::min(run.end, start), run.style});
    }
    if (inserted_length > 0 && inherited.has_attribute()) {
        runs.push_back({start, start + inserted_length, inherited});
    }
    for (const Run& run : rich.runs) {
        if (run.end <= end) continue;
        // Replacing [4, 6) with 3 bytes splits a run [2, 8) into [2, 4) and [7, 9), and moves a
        // run [7, 9) to [8, 10). A run starting inside the range resumes right after the inserted
        // text.
        const std::uint32_t new_start = run.start < end ? start + inserted_length : run.start - end + start + inserted_length;
        runs.push_back({new_start, run.end - end + start + inserted_length, run.style});
    }
    rich.runs = std::move(runs);

    // 3. Paragraphs: the lines the range touched become copies of the line where it began.
    const std::uint32_t k = line_feeds(old_text.substr(0, start));
    if (k < rich.paragraphs.size()) {
        const std::uint32_t removed_feeds = line_feeds(old_text.substr(start, end - start));
        const std::uint32_t added_feeds = line_feeds(inserted);
        // This must be a copy, because the erase below destroys the original element.
        const Paragraph kept = rich.paragraphs[k];
        // Removing n line feeds touches n + 1 lines. Replacing "a\nb" in "a\nb\nc" with "x\ny\nz"
        // erases two paragraphs and inserts three copies, so three become four, matching the new
        // line count.
        const auto last = std::min<std::size_t>(rich.paragraphs.size(), std::size_t{k} + removed_feeds + 1);
        rich.paragraphs.erase(rich.paragraphs.begin() + k, rich.paragraphs.begin() + static_cast<std::ptrdiff_t>(last));
        rich.paragraphs.insert(rich.paragraphs.begin() + k, std::size_t{added_feeds} + 1, kept);
    }
    // Joins the pieces again when the inserted text took the style of the run it split.
    normalize_runs(rich);
}

void sync_rich_text_to_text(RichText& rich, std::string_view old_text, std::string_view new_text) {
    if (old_text == new_text) return;
    const std::size_t shorter = std::min(old_text.size(), new_text.size());
    // Common prefix and suffix in whole characters: back off from a split multi-byte character.
    std::size_t prefix = 0;
    while (prefix < shorter && old_text[prefix] == new_text[prefix]) ++prefix;
    while (prefix > 0 && prefix < old_text.size() && is_utf8_continuation(old_text[prefix])) --prefix;
    // Counting the prefix in the limit keeps the two parts from overlapping in the shorter text.
    // For "aa" to "aaa" the prefix takes both letters, the suffix is 0, and the new letter counts
    // as inserted at the end.
    std::size_t suffix = 0;
    while (prefix + suffix < shorter &&
           old_text[old_text.size() - 1 - suffix] == new_text[new_text.size() - 1 - suffix]) {
        ++suffix;
    }
    while (suffix > 0 && is_utf8_continuation(old_text[old_text.size() - suffix])) --suffix;
    // For "abcd" to "abXcd" both prefix and suffix are 2, so the replaced range is the empty [2,
    // 2) and "X" is inserted.
    replace_rich_text_range(rich, old_text, static_cast<std::uint32_t>(prefix),
                            static_cast<std::uint32_t>(old_text.size() - suffix),
                            new_text.substr(prefix, new_text.size() - suffix - prefix));
}

void clear_run_attribute(RichText& rich, RunAttribute attribute) {
    for (Run& run : rich.runs) {
        switch (attribute) {
        case RunAttribute::Font: run.style.font.reset(); break;
        case RunAttribute::Color: run.style.color.reset(); break;
        case RunAttribute::Bold: run.style.bold.reset(); break;
        case RunAttribute::Italic: run.style.italic.reset(); break;
        case RunAttribute::Underline: run.style.underline.reset(); break;
        case RunAttribute::Strike: run.style.strike.reset(); break;
        }
    }
    // Runs left without attributes disappear here, and touching runs that differed only in the
    // removed attribute merge.
    normalize_runs(rich);
}

}  // namespace brivanta::annotation
