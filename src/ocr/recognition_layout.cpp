/*
 * Decides which line breaks in recognised text are mere wrapping, and copies text with those
 * breaks replaced. The layout step matches result lines with the text's own lines, picks a reading
 * order, groups neighbours into blocks and records a substitution for each break it judges to be a
 * wrap. Copying later applies these substitutions and notes which source range each copied piece
 * came from. Both steps share byte offsets into the layout's text, so that text must not change
 * between them. If the result's lines or words do not fit the text, the layout has no
 * substitutions and copies come out as shown.
 */
#include "ocr/recognition_layout.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "core/utf8.hpp"
#include "ocr/graphemes.hpp"
#include "ocr/ocr_error.hpp"
#include "ocr/quad_homography.hpp"
#include "ocr/reading_blocks.hpp"

namespace brivanta::ocr {

namespace {

constexpr std::string_view kSentenceEnds[] = {".", "!", "?", "…", "。", "！", "？"};
// Has no ASCII full stop, unlike the list above.
constexpr std::string_view kCjkSentenceEnds[] = {"。", "！", "？", "!", "?", "…"};
constexpr char32_t kClosingMarks[] = {U'"',      U'\'',     U')',      U'\u201D',
                                      U'\u2019', U'\uFF09', U'\u300D', U'\u300F'};
constexpr std::string_view kSkippedPunctuation[] = {
    "、", "。", "，", "．", "：", "；", "？", "！", "…",  "（", "）", "［", "］",
    "｛", "｝", "【", "】", "〔", "〕", "〈", "〉", "《", "》", "「", "」", "『",
    "』", "〖", "〗", "〘", "〙", "〚", "〛", "“",  "”",  "‘",  "’"};
// One of these as first character makes a line a list item, whatever follows it.
constexpr char32_t kBullets[] = {0x23,   0x2A,   0x2B,   0x2D,   0x3E,   0xA7,   0x2022, 0x2023,
                                 0x25A0, 0x25A1, 0x25A2, 0x25A3, 0x25AA, 0x25CF, 0x25E6, 0x2610,
                                 0x2611, 0x2612, 0x2705, 0x2713, 0x2714, 0x274C, 0x274E};
// The trailing space belongs to each entry: "git " matches "git status" but not "github".
constexpr std::string_view kPromptStarts[] = {"λ ",   "❯ ",      "» ",     "cargo ",  "git ",
                                              "npm ", "pnpm ",   "yarn ",  "python ", "python3 ",
                                              "pip ", "dotnet ", "rustc ", "node ",   "docker "};

template <class Container, class T> bool contains(const Container& items, const T& value) {
    return std::find(std::begin(items), std::end(items), value) != std::end(items);
}

// The clusters are views into the given text, which must outlive them; trimming code relies on
// this when it turns a cluster's address back into an offset.
std::vector<std::string_view> graphemes_of(std::string_view text) {
    const auto bounds = grapheme_boundaries(text);
    std::vector<std::string_view> clusters;
    for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
        clusters.push_back(text.substr(bounds[i], bounds[i + 1] - bounds[i]));
    return clusters;
}

bool is_numeral(char32_t c) {
    if (c >= '0' && c <= '9') return true;
    const auto type = u_charType(static_cast<UChar32>(c));
    if (type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER)
        return true;
    return std::u32string_view(U"一二三四五六七八九十百千万零〇").find(c) !=
           std::u32string_view::npos;
}

// Checks single letters, not whether a run of them forms a valid numeral.
bool is_roman_letter(char32_t c) {
    return std::u32string_view(U"cdilmvxCDILMVX").find(c) != std::u32string_view::npos;
}

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool has_white_space(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = code_point_at(text, i);
        if (is_white_space_code_point(c.value)) return true;
        i += c.length;
    }
    return false;
}

bool box_ok(const OcrBox& box) {
    return box.width >= 1 && box.height >= 1 && std::uint64_t{box.x} + box.width <= UINT32_MAX &&
           std::uint64_t{box.y} + box.height <= UINT32_MAX;
}

// Tells text whose line breaks must be kept, such as code, tables and prompts, from prose. The
// text must not be empty, and the words must already be sorted from left to right for the gap test
// at the end.
bool is_preformatted(std::string_view text, const LayoutLine& line) {
    const auto first = code_point_at(text, 0);
    const std::size_t last_start = core::utf8_character_start(text, text.size() - 1);
    if (is_white_space_code_point(first.value) ||
        is_white_space_code_point(code_point_at(text, last_start).value)) {
        return true;
    }
    if (text.find_first_of("=}`{|\t") != std::string_view::npos) return true;
    // A semicolon before a space reads as prose, as in "a; b"; one at the end of the line or
    // against the next character, as in "a;b", does not.
    for (std::size_t i = text.find(';'); i != std::string_view::npos; i = text.find(';', i + 1)) {
        if (i + 1 >= text.size() || text[i + 1] != ' ') return true;
    }
    if (text.find("</") != std::string_view::npos || text.find("/>") != std::string_view::npos)
        return true;
    bool previous_space = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = code_point_at(text, i);
        const bool space = is_white_space_code_point(c.value);
        if (space && previous_space) return true;
        previous_space = space;
        i += c.length;
    }
    if (is_shell_prompt_line(text)) return true;
    // A comma list without spaces is data: "a,b,c" qualifies, "Hello, world" does not because its
    // second piece holds a space. An empty piece, as after a trailing comma, also rules it out.
    if (!line_contains_cjk(text) && text.find(',') != std::string_view::npos) {
        bool clean = true;
        std::size_t start = 0;
        while (clean) {
            const auto comma = text.find(',', start);
            const auto piece =
                text.substr(start, comma == std::string_view::npos ? comma : comma - start);
            clean = !piece.empty() && !has_white_space(piece);
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
        if (clean) return true;
    }
    for (std::size_t i = 1; i < line.words.size(); ++i) {
        const OcrBox& a = line.words[i - 1]->box;
        const OcrBox& b = line.words[i]->box;
        // Overlapping words would give a negative gap, which counts as zero.
        const std::int64_t gap = std::max<std::int64_t>(0, static_cast<std::int64_t>(b.x) -
                                                               (std::int64_t{a.x} + a.width));
        // A gap above one and a half line heights looks like columns. In integers, height 20 needs
        // a gap of at least 31, since 62 > 60.
        if (2 * gap > 3 * static_cast<std::int64_t>(line.height)) return true;
    }
    return false;
}

// Signs and separators may appear anywhere but do not suffice: "-12.5%" passes, "--" fails for
// want of a digit.
bool is_numeric_token(std::string_view text) {
    if (text.empty()) return false;
    bool digit = false;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = code_point_at(text, i);
        const bool is_digit =
            (c.value >= '0' && c.value <= '9') ||
            u_getIntPropertyValue(static_cast<UChar32>(c.value), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
        if (is_digit) {
            digit = true;
        } else if (std::u32string_view(U"$%+,-.\uFF05\uFF0C\uFF0E\u20AC\u00A5").find(c.value) ==
                   std::u32string_view::npos) {
            return false;
        }
        i += c.length;
    }
    return digit;
}

// Recognises two rows of a numeric table. With a smaller height of 20, neighbouring numbers must
// be at least 10 apart and the left edges of each column at most 4 apart.
bool is_number_row_pair(const LayoutLine& a, const LayoutLine& b) {
    if (a.words.size() != b.words.size() || a.words.size() < 2) return false;
    const std::uint32_t least = std::min(a.height, b.height);
    for (const LayoutLine* line : {&a, &b}) {
        for (std::size_t i = 0; i < line->words.size(); ++i) {
            if (!is_numeric_token(line->words[i]->text)) return false;
            if (i > 0) {
                const OcrBox& p = line->words[i - 1]->box;
                const OcrBox& q = line->words[i]->box;
                const std::int64_t gap = std::max<std::int64_t>(
                    0, static_cast<std::int64_t>(q.x) - (std::int64_t{p.x} + p.width));
                if (2 * gap < least) return false;
            }
        }
    }
    for (std::size_t i = 0; i < a.words.size(); ++i) {
        const std::int64_t difference =
            std::abs(static_cast<std::int64_t>(a.words[i]->box.x) - b.words[i]->box.x);
        if (difference * 5 > least) return false;
    }
    return true;
}

// Adds the ellipsis, CJK punctuation and full-width forms to the CJK characters; these count as
// two columns.
bool is_wide_cluster(std::string_view cluster) {
    if (cluster.empty()) return false;
    const char32_t c = code_point_at(cluster, 0).value;
    return is_cjk_grapheme(cluster) || c == 0x2026 || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF01 && c <= 0xFF60);
}

// The text of A with trailing white space and closing marks removed.
std::string_view without_trailing_closers(std::string_view text) {
    auto clusters = graphemes_of(text);
    while (!clusters.empty() && is_white_space(clusters.back()))
        clusters.pop_back();
    // The length test keeps a closing mark that carries a combining character, since that cluster
    // is more than the mark itself.
    while (!clusters.empty() && contains(kClosingMarks, code_point_at(clusters.back(), 0).value) &&
           clusters.back().size() == code_point_at(clusters.back(), 0).length) {
        clusters.pop_back();
    }
    if (clusters.empty()) return {};
    // The last cluster still points into the text, so its end address minus the text's start is
    // the length to keep.
    return text.substr(
        0, static_cast<std::size_t>(clusters.back().data() + clusters.back().size() - text.data()));
}

// Chooses what stands in place of the break between two joined lines: nothing or one space. The
// lines themselves are not altered.
std::string_view replacement_for(std::string_view a, std::string_view b) {
    // A hyphen between a letter and a lower-case letter joins without a space and stays in the
    // text: "well-" and "known" become "well-known". With "Known" the rule does not apply.
    if (a.size() > 1 && a.back() == '-' && !b.empty()) {
        const std::size_t before = core::utf8_character_start(a, a.size() - 2);
        const char32_t letter = code_point_at(a, before).value;
        const char32_t next = code_point_at(b, 0).value;
        const bool alphabetic = is_ascii_letter(letter) ||
                                u_hasBinaryProperty(static_cast<UChar32>(letter), UCHAR_ALPHABETIC);
        const bool lower = (next >= 'a' && next <= 'z') ||
                           u_hasBinaryProperty(static_cast<UChar32>(next), UCHAR_LOWERCASE);
        if (alphabetic && lower) return "";
    }
    // Looks past punctuation on both sides for the characters that decide. "你好，" before "世界" joins
    // directly, while "你好" before "world" gets a space.
    auto tail = graphemes_of(a);
    while (!tail.empty() && contains(kSkippedPunctuation, tail.back()))
        tail.pop_back();
    auto head = graphemes_of(b);
    std::size_t first = 0;
    while (first < head.size() && contains(kSkippedPunctuation, head[first]))
        ++first;
    if (!tail.empty() && first < head.size() && is_cjk_grapheme(tail.back()) &&
        is_cjk_grapheme(head[first]))
        return "";
    return " ";
}

// Joining must not merge grapheme clusters across the seam.
bool seam_keeps_boundaries(std::string_view a, std::string_view replacement, std::string_view b) {
    // Comparing the two clusters at the seam is enough, so the rest of the lines is left out. An
    // empty line on either side refuses the join.
    const auto last = graphemes_of(a);
    const auto first = graphemes_of(b);
    if (last.empty() || first.empty()) return false;
    const std::string joined =
        std::string(last.back()) + std::string(replacement) + std::string(first.front());
    const auto bounds = grapheme_boundaries(joined);
    // Both edges of the replacement must still be boundaries. If the second line began with a
    // combining accent and the replacement were empty, the accent would merge into the last letter
    // and the boundary would vanish.
    return contains(bounds, last.back().size()) &&
           contains(bounds, last.back().size() + replacement.size());
}

// The line's text is [start, end) and its break [break_start, break_end). The last line has an
// empty break at the end of the text.
struct LineSpan {
    std::size_t start, end, break_start, break_end;
};

std::vector<LineSpan> line_spans(std::string_view text) {
    std::vector<LineSpan> spans;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n' && text[i] != '\r') continue;
        const std::size_t length =
            text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
        spans.push_back({start, i, i, i + length});
        i += length - 1;
        start = i + 1;
    }
    spans.push_back({start, text.size(), text.size(), text.size()});
    return spans;
}

// Estimates the room that the next line's first word would have needed on the line above. Wide
// text can wrap after a single character, so there one cluster is the word.
double first_word_width(const LayoutLine& b, double column_width) {
    const auto clusters = graphemes_of(b.text);
    std::string_view first_word;
    if (!clusters.empty() && is_wide_cluster(clusters.front())) {
        first_word = clusters.front();
    } else {
        std::size_t end = 0;
        while (end < b.text.size() &&
               !is_white_space_code_point(code_point_at(b.text, end).value)) {
            end += code_point_at(b.text, end).length;
        }
        first_word = b.text.substr(0, end);
    }
    std::size_t bytes = 0;
    // Recognised words need not match the words of the text, so they are added up by bytes until
    // they cover the first one. The width then runs from the first box's left edge to the right
    // edge of the box reached.
    for (const OcrWord* word : b.words) {
        bytes += word->text.size();
        if (bytes >= first_word.size()) {
            return static_cast<double>(word->box.x) + word->box.width - b.words.front()->box.x;
        }
    }
    // Without enough word boxes the width is estimated from the block's average column.
    return text_display_columns(first_word) * column_width;
}

bool ends_with_any(std::string_view text, std::span<const std::string_view> endings) {
    const auto clusters = graphemes_of(text);
    return !clusters.empty() && contains(endings, clusters.back());
}

// The lines read by blocks stop being worth the work past this many; such a text copies in
// display order.
constexpr std::size_t kMaxOrderedLines = 2048;

// The copy order of the lines, or nothing when it is the display order. Every line needs its
// box: a line without a layout record keeps the display order for all.
std::vector<std::size_t> copy_line_order(const std::vector<std::optional<LayoutLine>>& lines) {
    // An empty vector stands for display order throughout; callers test for that instead of an
    // explicit 0, 1, 2 sequence.
    if (lines.size() > kMaxOrderedLines) return {};
    std::vector<OcrBox> boxes;
    for (const auto& line : lines) {
        if (!line) return {};
        boxes.push_back({line->x, line->y, line->width, line->height});
    }
    auto order = block_reading_order(boxes);
    if (std::is_sorted(order.begin(), order.end())) return {};
    return order;
}

// Binary search, so the substitutions must be sorted by start. The pointer is into the layout and
// is null when the break has no substitution.
const LayoutSubstitution* substitution_at(const OcrTextLayout& layout, std::uint64_t break_start) {
    const auto at = std::lower_bound(
        layout.substitutions.begin(), layout.substitutions.end(), break_start,
        [](const LayoutSubstitution& s, std::uint64_t start) { return s.start < start; });
    return at != layout.substitutions.end() && at->start == break_start ? &*at : nullptr;
}

// Copies the whole text line by line in the layout's line order: each line's text, then the break
// after it, replaced where a substitution says so. The text's last line has no break of its own;
// when it is not read last it takes the break of the line read last, so the copy holds every
// piece of the text once and no break trails it.
OcrCopyText copy_in_line_order(const OcrTextLayout& layout, OcrCopyText copy) {
    const auto spans = line_spans(layout.text);
    const std::size_t count = spans.size();
    // Needs a line order that is not empty.
    const std::size_t read_last = layout.line_order.back();
    const auto append = [&](std::uint64_t from, std::uint64_t to, std::string_view replacement,
                            bool substituted) {
        // Empty lines and the last line's empty break add neither text nor a segment.
        if (from >= to) return;
        const std::uint64_t at = copy.text.size();
        if (substituted) {
            copy.text += replacement;
        } else {
            copy.text.append(layout.text, from, to - from);
        }
        copy.segments.push_back({from, to, at, copy.text.size(), substituted});
    };
    for (const std::size_t line : layout.line_order) {
        append(spans[line].start, spans[line].end, {}, false);
        const std::size_t owner =
            line == count - 1 ? read_last : (line == read_last ? count - 1 : line);
        const LineSpan& gap = spans[owner];
        const auto substitution = substitution_at(layout, gap.break_start);
        // A substitution was judged for the line that owns the break, so a borrowed break is
        // copied unchanged.
        const bool replaced =
            owner == line && substitution && substitution->end < layout.text.size();
        append(gap.break_start, gap.break_end, replaced ? substitution->replacement : "", replaced);
    }
    return copy;
}

// Whether a substitution joins a line to the line after it in the text. Read by blocks, a line
// may be joined to a line further on; a copy of part of the text keeps the text's order and so
// replaces only the breaks between lines that also follow each other in the line order.
std::vector<bool> joins_next_line_in_text(const OcrTextLayout& layout) {
    std::vector<bool> joins(layout.substitutions.size(), true);
    if (layout.line_order.empty()) return joins;
    const auto spans = line_spans(layout.text);
    // Inverts the line order: indexed by a line's place in the text, it gives its place in
    // reading.
    std::vector<std::size_t> position(layout.line_order.size());
    for (std::size_t k = 0; k < layout.line_order.size(); ++k)
        position[layout.line_order[k]] = k;
    for (std::size_t i = 0; i < layout.substitutions.size(); ++i) {
        const auto line = std::find_if(spans.begin(), spans.end(), [&](const LineSpan& span) {
            return span.break_start == layout.substitutions[i].start;
        });
        const auto m = static_cast<std::size_t>(line - spans.begin());
        joins[i] = m + 1 < spans.size() && position[m + 1] == position[m] + 1;
    }
    return joins;
}

} // namespace

// Judges the cluster by its first code point, so combining characters after it make no difference.
// The ranges cover radicals, kana, Hangul syllables and ideographs.
bool is_cjk_grapheme(std::string_view grapheme) {
    if (grapheme.empty()) return false;
    const char32_t c = code_point_at(grapheme, 0).value;
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3041 && c <= 0x3096) ||
           (c >= 0x30A1 && c <= 0x30FA) || c == 0x30FC || (c >= 0x31F0 && c <= 0x31FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FA1F) || (c >= 0x30000 && c <= 0x323AF);
}

bool line_contains_cjk(std::string_view text) {
    const auto clusters = graphemes_of(text);
    return std::any_of(clusters.begin(), clusters.end(), is_cjk_grapheme);
}

double text_display_columns(std::string_view text) {
    double columns = 0;
    for (const auto cluster : graphemes_of(text))
        columns += is_wide_cluster(cluster) ? 2 : 1;
    return columns;
}

// A dollar sign and space count at the very start or after text with "@" or ":", as in
// "user@host:~$ ls"; "costs 5$ now" does not match. The other forms are a "PS " prefix or a drive
// path, each with a ">" in the line, and the fixed command starts.
bool is_shell_prompt_line(std::string_view text) {
    if (const auto dollar = text.find("$ "); dollar != std::string_view::npos) {
        const auto before = text.substr(0, dollar);
        if (dollar == 0 || before.find_first_of("@:") != std::string_view::npos) return true;
    }
    if (text.starts_with("PS ") && text.find('>') != std::string_view::npos) return true;
    if (text.size() > 2 && is_ascii_letter(static_cast<unsigned char>(text[0])) && text[1] == ':' &&
        text[2] == '\\' && text.find('>') != std::string_view::npos) {
        return true;
    }
    return std::any_of(std::begin(kPromptStarts), std::end(kPromptStarts),
                       [text](std::string_view start) { return text.starts_with(start); });
}

// A missing quad counts as aligned, leaving the box as the sole evidence.
bool quad_is_near_axis_aligned(const std::optional<OcrQuad>& quad, const OcrBox& box) {
    if (!quad) return true;
    if (!quad_homography_within_rect(*quad, box)) return false;
    const auto& p = *quad;
    const float m = 0.1f * static_cast<float>(box.height);
    // Each edge must run forward and may drift sideways by 3.5% of its length plus a tenth of the
    // box height. An edge of 400 in a box 20 high may be off by 16.
    const auto level = [m](float along, float off) {
        return along > 0 && std::abs(off) <= 0.035f * along + m;
    };
    return level(p[1].x - p[0].x, p[1].y - p[0].y) && level(p[2].x - p[3].x, p[2].y - p[3].y) &&
           level(p[3].y - p[0].y, p[3].x - p[0].x) && level(p[2].y - p[1].y, p[2].x - p[1].x);
}

// Looks for a marker at the start: a bullet, an enclosed number, or a letter, roman numeral or
// number with its punctuation. The text behind the marker is not examined.
bool is_list_item(std::string_view text) {
    if (text.empty()) return false;
    const char32_t first = code_point_at(text, 0).value;
    if (contains(kBullets, first) || (first >= 0x2460 && first <= 0x24FF) ||
        (first >= 0x2776 && first <= 0x2793)) {
        return true;
    }
    // Opening brackets are skipped, so "(1)" and "1)" take the same path; brackets alone are no
    // marker.
    std::size_t at = 0;
    while (at < text.size()) {
        const auto c = code_point_at(text, at);
        if (std::u32string_view(U"(（[【").find(c.value) == std::u32string_view::npos) break;
        at += c.length;
    }
    if (at >= text.size()) return false;
    std::size_t letters = 0, scan = at;
    bool all_roman = true;
    while (scan < text.size() && is_ascii_letter(static_cast<unsigned char>(text[scan]))) {
        all_roman = all_roman && is_roman_letter(static_cast<unsigned char>(text[scan]));
        ++letters;
        ++scan;
    }
    // One letter, or several that are all roman digits, needs a closing mark directly after it:
    // "a." and "iv)" pass, "ab)" fails.
    if (letters == 1 || (letters >= 2 && all_roman)) {
        if (scan >= text.size()) return false;
        return std::u32string_view(U".)）]】").find(code_point_at(text, scan).value) !=
               std::u32string_view::npos;
    }
    if (letters > 0) return false;
    std::size_t run_end = at;
    while (run_end < text.size() && is_numeral(code_point_at(text, run_end).value))
        run_end += code_point_at(text, run_end).length;
    if (run_end == at || run_end >= text.size()) return false;
    const auto d = code_point_at(text, run_end);
    if (std::u32string_view(U")]）、】").find(d.value) != std::u32string_view::npos) return true;
    if (std::u32string_view(U".:：").find(d.value) != std::u32string_view::npos) {
        const std::size_t after = run_end + d.length;
        // A digit after the point or colon means a decimal or a time: "3.5" and "12:30" are not
        // items, "3. Text" is.
        return after >= text.size() || !(text[after] >= '0' && text[after] <= '9');
    }
    return false;
}

// Gives a record for upright, left-to-right lines whose words all lie inside the line's box. A
// line without one is never joined to a neighbour, and it also makes the whole text keep display
// order.
std::optional<LayoutLine> build_layout_line(std::string_view text, const OcrLine& line,
                                            const std::vector<const OcrWord*>& words) {
    if (!line.box || !box_ok(*line.box) || text.empty() || line.reversed ||
        !quad_is_near_axis_aligned(line.quad, *line.box)) {
        return std::nullopt;
    }
    const OcrBox& box = *line.box;
    for (const OcrWord* word : words) {
        if (word->text.empty() || !box_ok(word->box) || word->reversed ||
            !quad_is_near_axis_aligned(word->quad, word->box) || word->box.x < box.x ||
            word->box.y < box.y ||
            std::uint64_t{word->box.x} + word->box.width > std::uint64_t{box.x} + box.width ||
            std::uint64_t{word->box.y} + word->box.height > std::uint64_t{box.y} + box.height) {
            return std::nullopt;
        }
    }
    // The word pointers are borrowed from the recognition result, which must live as long as the
    // record is used.
    LayoutLine layout{words, text, box.x, box.y, box.width, box.height, false, false};
    // Sorting must come before the preformatted test, which measures gaps between neighbouring
    // words.
    std::stable_sort(layout.words.begin(), layout.words.end(),
                     [](const OcrWord* a, const OcrWord* b) { return a->box.x < b->box.x; });
    layout.preformatted = is_preformatted(text, layout);
    layout.list_item = is_list_item(text);
    return layout;
}

OcrTextLayout build_ocr_text_layout(const OcrResult& result) {
    OcrTextLayout layout;
    layout.text = result.text;
    const auto bounds = grapheme_boundaries(layout.text);
    layout.boundaries.assign(bounds.begin(), bounds.end());
    const std::string_view text = layout.text;
    const auto spans = line_spans(text);
    // This and the following early returns leave text and boundaries filled in, so ranges can
    // still be copied, without joining.
    if (spans.size() != result.lines.size()) return layout;
    std::vector<std::vector<const OcrWord*>> words(spans.size());
    for (const auto& word : result.words) {
        if (word.line_index >= spans.size()) return layout;
        // The pointers stay valid because the result is constant for the whole call.
        words[word.line_index].push_back(&word);
    }
    std::vector<std::optional<LayoutLine>> display_lines;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const std::string_view span_text =
            text.substr(spans[i].start, spans[i].end - spans[i].start);
        // Offsets recorded below refer to the text, so each line must be byte for byte the one
        // whose boxes are used.
        if (span_text != result.lines[i].text) return layout;
        display_lines.push_back(build_layout_line(span_text, result.lines[i], words[i]));
    }
    layout.line_order = copy_line_order(display_lines);
    // From here on, position k is the k-th line in copy order, and the break after it is its own
    // (the text's last line has none, so nothing joins it to the line read after it).
    std::vector<std::optional<LayoutLine>> lines;
    std::vector<LineSpan> ordered_spans;
    for (std::size_t k = 0; k < display_lines.size(); ++k) {
        const std::size_t m = layout.line_order.empty() ? k : layout.line_order[k];
        lines.push_back(display_lines[m]);
        // The spans are reordered along with the lines, so the k-th entries of both lists describe
        // the same line.
        ordered_spans.push_back(spans[m]);
    }
    const auto centre_y = [](const LayoutLine& l) { return l.y + l.height / 2.0; };
    const auto joins_block = [&](std::size_t m) {
        const auto& a = lines[m];
        const auto& b = lines[m + 1];
        if (!a || !b) return false;
        // Only LF and CR LF qualify. The empty break of the text's last line fails here, which
        // ends the block.
        const std::string_view line_break =
            text.substr(ordered_spans[m].break_start,
                        ordered_spans[m].break_end - ordered_spans[m].break_start);
        if (line_break != "\n" && line_break != "\r\n") return false;
        const double h = std::min(a->height, b->height);
        const double g = centre_y(*b) - centre_y(*a);
        const double overlap =
            std::min(static_cast<double>(a->x) + a->width, static_cast<double>(b->x) + b->width) -
            std::max<double>(a->x, b->x);
        // Neighbours need similar heights, a normal line distance and shared horizontal extent.
        // For two lines of height 20 the centres must be more than 12 and at most 44 apart, and
        // the overlap at least half the narrower width.
        return 0.6 * h < g && g <= 2.2 * h && std::max(a->height, b->height) <= 1.3 * h &&
               overlap >= 0.5 * std::min(a->width, b->width);
    };
    std::size_t first = 0;
    while (first < lines.size()) {
        std::size_t last = first;
        while (last + 1 < lines.size() && joins_block(last))
            ++last;
        const std::size_t k = last - first + 1;
        // A block of one line has no break to judge.
        if (k >= 2) {
            // The right edge of the block stands for the margin at which its lines wrap; widths
            // and columns give the average column width.
            double right = 0, widths = 0, columns = 0;
            std::vector<double> gaps, heights;
            for (std::size_t i = first; i <= last; ++i) {
                right = std::max(right, static_cast<double>(lines[i]->x) + lines[i]->width);
                widths += lines[i]->width;
                columns += text_display_columns(lines[i]->text);
                heights.push_back(lines[i]->height);
                if (i > first) gaps.push_back(centre_y(*lines[i]) - centre_y(*lines[i - 1]));
            }
            const double column_width = widths / std::max(columns, 1.0);
            std::sort(gaps.begin(), gaps.end());
            std::sort(heights.begin(), heights.end());
            const std::size_t n = k - 1;
            const double median_gap = gaps[n / 2];
            const double median_height = heights[k / 2];
            // Looks for a second, larger line distance that separates paragraphs. It needs three
            // gaps, as fewer cannot show a usual distance and an exception.
            std::optional<double> paragraph_gap;
            if (n >= 3) {
                std::size_t best = 1;
                for (std::size_t j = 1; j < n; ++j) {
                    // On equal jumps the later one wins.
                    if (gaps[j] - gaps[j - 1] >= gaps[best] - gaps[best - 1]) best = j;
                }
                const double jump = gaps[best] - gaps[best - 1];
                // At least two gaps must lie below the jump, and the jump must stand out from
                // their spread. Sorted gaps 24, 24, 25, 34 with median height 20 jump by 9 at the
                // last: 34 is above 27.5, and 9 is above both 2.4 and 2, so the paragraph gap is
                // 34.
                if (best != 1 && gaps[best] >= 1.1 * gaps[best - 1] &&
                    jump >= 0.12 * median_height && jump >= 2 * (gaps[best - 1] - gaps[0])) {
                    paragraph_gap = gaps[best];
                }
            }
            // Tracks whether the upper line of the pair opens a paragraph, which the indent rule
            // below depends on.
            bool starts_paragraph = true;
            for (std::size_t i = first; i < last; ++i) {
                const LayoutLine& a = *lines[i];
                const LayoutLine& b = *lines[i + 1];
                const double h = std::min(a.height, b.height);
                const double g = centre_y(b) - centre_y(a);
                const double dx = static_cast<double>(b.x) - a.x;
                const double free_space = right - (static_cast<double>(a.x) + a.width);
                bool breaks = false;
                // The larger distance alone is not enough; the upper line must also end a
                // sentence, ignoring closing quotes and brackets.
                breaks |= paragraph_gap && g >= *paragraph_gap &&
                          ends_with_any(without_trailing_closers(a.text), kSentenceEnds);
                // Two lines have a single gap, which is its own median, so it is measured against
                // the height instead: above 29 for height 20. In longer blocks a median gap of 24
                // and height 20 put the limit at 30.
                breaks |=
                    k == 2 ? g > 1.45 * h : (g > 1.25 * median_gap && g - median_gap > 0.25 * h);
                if (a.list_item) {
                    // The continuation of a list item hangs under its text: for height 20 it must
                    // start between 5 and 60 to the right of the marker line.
                    breaks |= dx < 0.25 * h || b.list_item || dx > 3 * h;
                } else {
                    // A shift to the right by half a height or more starts something new. A shift
                    // to the left is allowed after a paragraph's first line, up to four heights,
                    // since that line may be indented.
                    breaks |=
                        dx >= 0.5 * h || (-dx >= 0.5 * h && !(starts_paragraph && -dx <= 4 * h));
                }
                // Had the next word fitted, wrapping would have put it on this line, so the break
                // is deliberate. With a word of 40 and a column of 8, more than 48 of free space
                // keeps the break.
                breaks |= free_space > first_word_width(b, column_width) + column_width;
                // A line narrower than eight heights is taken for a label or heading, not wrapped
                // prose.
                breaks |= a.width < 8 * h;
                // A CJK line ending a sentence with more than one column to spare ends its
                // paragraph, even if the next word would not have fitted.
                breaks |= ends_with_any(a.text, kCjkSentenceEnds) && line_contains_cjk(a.text) &&
                          free_space > column_width;
                breaks |= b.list_item || a.preformatted || b.preformatted;
                breaks |= is_number_row_pair(a, b);
                std::string_view replacement;
                // Runs after the geometric tests, as a break that stays needs no replacement. A
                // join that would merge clusters keeps its break too.
                if (!breaks) {
                    replacement = replacement_for(a.text, b.text);
                    breaks = !seam_keeps_boundaries(a.text, replacement, b.text);
                }
                if (!breaks)
                    layout.substitutions.push_back(
                        {replacement, ordered_spans[i].break_start, ordered_spans[i].break_end});
                // A kept break makes the next line the first of a paragraph; a join makes it a
                // continuation.
                starts_paragraph = breaks;
            }
        }
        first = last + 1;
    }
    // Substitutions are kept in text order, as copying walks them.
    std::sort(
        layout.substitutions.begin(), layout.substitutions.end(),
        [](const LayoutSubstitution& a, const LayoutSubstitution& b) { return a.start < b.start; });
    return layout;
}

core::Result<OcrCopyText> copy_text_for_ocr_range(const OcrTextLayout& layout, std::uint64_t start,
                                                  std::uint64_t end, bool join_paragraphs) {
    // Relies on the boundaries being in ascending order.
    const auto on_boundary = [&](std::uint64_t at) {
        return std::binary_search(layout.boundaries.begin(), layout.boundaries.end(), at);
    };
    // The order and size tests cover the range as a whole; the boundary tests stop a copy from
    // cutting a cluster in two.
    if (start > end || end > layout.text.size() || !on_boundary(start) || !on_boundary(end)) {
        return ocr_error(core::ErrorKind::bad_input, "OCR 复制范围须位于原文 UTF-8 字素边界内");
    }
    OcrCopyText copy;
    copy.range_start = start;
    copy.range_end = end;
    // Records where each copied stretch lies in the source and in the copy; the final flag tells
    // kept text from replaced breaks.
    const auto copy_as_is = [&](std::uint64_t from, std::uint64_t to) {
        if (from >= to) return;
        const std::uint64_t at = copy.text.size();
        copy.text.append(layout.text, from, to - from);
        copy.segments.push_back({from, to, at, copy.text.size(), false});
    };
    // The whole text reads by blocks; a part of it is a stretch of the text as shown.
    if (join_paragraphs && !layout.line_order.empty() && start == 0 && end == layout.text.size())
        return copy_in_line_order(layout, std::move(copy));
    // Marks how far the source has been consumed; the text between it and the next replaced break
    // is copied unchanged.
    std::uint64_t position = start;
    if (join_paragraphs) {
        const auto joins = joins_next_line_in_text(layout);
        for (std::size_t i = 0; i < layout.substitutions.size(); ++i) {
            const auto& substitution = layout.substitutions[i];
            // A break is replaced just when text on both sides of it is selected. With "ab\ncd"
            // joined by a space, the range 0-3 copies "ab" and its line break, while 0-4 gives "ab
            // c".
            if (!joins[i] || !(start < substitution.start && substitution.end < end)) continue;
            copy_as_is(position, substitution.start);
            const std::uint64_t at = copy.text.size();
            copy.text += substitution.replacement;
            copy.segments.push_back(
                {substitution.start, substitution.end, at, copy.text.size(), true});
            position = substitution.end;
        }
    }
    // Copies what follows the last replaced break, or the entire range when nothing was replaced.
    copy_as_is(position, end);
    return copy;
}

// Joins wrapped lines in every case and drops the segment map; a range off the grapheme boundaries
// passes its error on.
core::Result<std::string> clipboard_text_for_ocr_range(const OcrTextLayout& layout,
                                                       std::uint64_t start, std::uint64_t end) {
    BRIVANTA_TRY(OcrCopyText copy, copy_text_for_ocr_range(layout, start, end, true));
    return std::move(copy.text);
}

} // namespace brivanta::ocr
