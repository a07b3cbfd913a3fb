/*
 * Decides for the lines of a recognition result which are stray symbols or parts of a column of
 * key labels lying apart from the body text. Both entry points first check that the text and the
 * lines agree, then build one rectangle slot per line and the metrics of the text-like lines; if
 * that fails, the verdicts stay at NoVerdict. The symbol pass runs first and the key-column pass
 * second, writing to one verdict vector by line index. Limits are multiples of the height and
 * advance of nearby body text, so they scale with the text size instead of being fixed pixels.
 */
#include "ocr/ocr_result_filter.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

#include "ocr/graphemes.hpp"
#include "ocr/quad_homography.hpp"

namespace brivanta::ocr {

namespace {

constexpr std::size_t kMaxLines = 2048;
constexpr std::size_t kMaxTextBytes = 1'048'576;
// With more than 128 single-glyph items the key pass gives up before marking anything, which
// bounds the work of comparing each item with each other one.
constexpr std::size_t kMaxKeyItems = 128;
// A longer column is skipped whole, not cut down to its first 12 items.
constexpr std::size_t kMaxColumnItems = 12;
constexpr std::size_t kNeighbourCount = 5;
constexpr char32_t kVariationSelector16 = 0xFE0F;

struct CodePointRange {
    char32_t first, last;
};

// Bullets, box drawing and block pieces, squares, triangles, diamonds, circles, the menu and
// settings icons and check marks; U+2719 is a cross outline that reads as text and stays out.
constexpr CodePointRange kSymbolGlyphs[] = {
    {0x2302, 0x2302}, {0x2315, 0x2315}, {0x2500, 0x259F}, {0x25A0, 0x25A2}, {0x25AA, 0x25AB},
    {0x25B2, 0x25B3}, {0x25B6, 0x25B7}, {0x25BC, 0x25BD}, {0x25C0, 0x25C1}, {0x25C6, 0x25C9},
    {0x25CB, 0x25CB}, {0x25CE, 0x25CF}, {0x25EF, 0x25EF}, {0x2630, 0x2630}, {0x2637, 0x2637},
    {0x2699, 0x2699}, {0x2713, 0x2718}, {0x271A, 0x271A},
};

bool is_symbol_glyph(char32_t c) {
    return std::ranges::any_of(
        kSymbolGlyphs, [c](const CodePointRange& r) { return c >= r.first && c <= r.last; });
}

bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
bool is_ascii_upper(char32_t c) { return c >= U'A' && c <= U'Z'; }

// ASCII is answered without asking ICU. Beyond it the Unicode Alphabetic property decides, which
// also holds for ideographs, so Chinese text can count as body text.
bool is_alphabetic(char32_t c) {
    if (c < 0x80) return is_ascii_letter(c);
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC);
}

bool within(double value, double low, double high) { return value >= low && value <= high; }

// Every list this is taken over holds at least one element.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // An even count takes the mean of the two middle values: heights 10, 12, 14 and 20 give 13.
    // The sort works on a copy, so the caller's order stays.
    if (values.size() % 2 == 1) return values[middle];
    return (values[middle - 1] + values[middle]) / 2;
}

template <class Items, class Measure> double median_of(const Items& items, Measure measure) {
    std::vector<double> values;
    values.reserve(items.size());
    for (const auto& item : items)
        values.push_back(measure(item));
    return median(std::move(values));
}

double height_of(const LineMetric& metric) { return metric.rect.height(); }

// Grows `bounds` in place. It must start as a real member rectangle; a default one would pull the
// point (0, 0) into the result.
void extend(FilterRect& bounds, const FilterRect& rect) {
    bounds.left = std::min(bounds.left, rect.left);
    bounds.top = std::min(bounds.top, rect.top);
    bounds.right = std::max(bounds.right, rect.right);
    bounds.bottom = std::max(bounds.bottom, rect.bottom);
}

// Whether the segment from `start` to `end` meets the closed rectangle (Liang–Barsky clipping).
bool segment_meets_rect(const OcrPoint& start, const OcrPoint& end, const FilterRect& rect) {
    // Both are fractions of the way from start to end. Each axis narrows the span between them to
    // the part lying inside the rectangle on that axis.
    double entering = 0, leaving = 1;
    const auto clip = [&](double origin, double extent, double low, double high) {
        // A segment with almost no extent on this axis never crosses its edges, and dividing by
        // that extent would blow up, so only its position counts.
        if (std::abs(extent) < 1e-8) return origin >= low && origin <= high;
        double t0 = (low - origin) / extent, t1 = (high - origin) / extent;
        // A segment running towards lower values meets the high edge first: from 10 to 0 against
        // the range 2 to 6 the fractions come out as 0.8 and 0.4 and must change places.
        if (t0 > t1) std::swap(t0, t1);
        entering = std::max(entering, t0);
        leaving = std::min(leaving, t1);
        return true;
    };
    if (!clip(start.x, static_cast<double>(end.x) - start.x, rect.left, rect.right)) return false;
    if (!clip(start.y, static_cast<double>(end.y) - start.y, rect.top, rect.bottom)) return false;
    // Equality counts as a hit, so touching a corner is enough. A rectangle beyond the end of the
    // segment gives an entering fraction above 1 and fails.
    return entering <= leaving;
}

// A quad whose centre line runs level, left to right, through the line's box.
bool quad_runs_level_through(const OcrQuad& quad, const FilterRect& rect) {
    const auto homography = quad_homography_from_points(quad);
    if (!homography) return false;
    const OcrPoint start = apply_homography(*homography, 0, 0.5);
    const OcrPoint end = apply_homography(*homography, 1, 0.5);
    const double dx = static_cast<double>(end.x) - start.x;
    const double dy = static_cast<double>(end.y) - start.y;
    // Written as negated comparisons so that a NaN from the mapping is refused too. With dx 100
    // the centre line may rise or fall by at most 8 pixels.
    if (!(dx > 0) || !(std::abs(dy) <= 0.08 * dx)) return false;
    return segment_meets_rect(start, end, rect);
}

// The rectangles and text metrics both passes work on, built once.
struct FilterInputs {
    std::vector<std::optional<FilterRect>> rects; // one per line
    std::vector<LineMetric> metrics;              // the text-like lines, in line order
};

// Nothing when the result does not qualify for the filter at all.
std::optional<FilterInputs> collect_filter_inputs(const OcrResult& result) {
    if (!ocr_lines_match_text(result)) return std::nullopt;
    FilterInputs inputs;
    inputs.rects.reserve(result.lines.size());
    for (const auto& line : result.lines) {
        // An empty slot is stored as well, because the passes use the same index for
        // `result.lines` and `rects`.
        inputs.rects.push_back(line_filter_rect(line));
        if (!inputs.rects.back()) continue;
        if (auto metric = line_text_metric(line.text, *inputs.rects.back()))
            inputs.metrics.push_back(*metric);
    }
    // Three is also the least that `is_text_block` accepts. Stopping here means the page-wide
    // medians taken later never see an empty list.
    if (inputs.metrics.size() < 3) return std::nullopt;
    return inputs;
}

// The body text around a place: the median height and advance of its nearest text lines, and the
// rectangle they cover.
struct LocalBody {
    double height = 0;
    double advance = 0;
    FilterRect bounds;
};

// The up to five text lines nearest to `rect` within `reach`, when they form a text block.
std::optional<LocalBody> local_body_text(const std::vector<LineMetric>& metrics,
                                         const FilterRect& rect, double reach) {
    // The pointers refer to elements of `metrics`, which must not change while this list is in
    // use.
    std::vector<std::pair<double, const LineMetric*>> within_reach;
    for (const auto& metric : metrics) {
        const double distance = rect_gap_distance(rect, metric.rect);
        if (distance <= reach) within_reach.emplace_back(distance, &metric);
    }
    // Stable, so equally distant lines keep line order.
    std::stable_sort(within_reach.begin(), within_reach.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (within_reach.size() > kNeighbourCount) within_reach.resize(kNeighbourCount);
    std::vector<LineMetric> neighbours;
    for (const auto& entry : within_reach)
        neighbours.push_back(*entry.second);
    // Only the nearest five are tested. If they do not line up, the answer is nothing, even when a
    // proper text block lies a little farther off but still within reach.
    if (neighbours.size() < 3 || !is_text_block(neighbours)) return std::nullopt;
    const auto bounds = union_rect(neighbours);
    if (!bounds) {
        // Unreachable: at least three neighbours were just counted.
        std::fputs("局部正文至少有三行\n", stderr);
        std::abort();
    }
    // The medians and bounds cover all chosen neighbours, including one whose odd height
    // `is_text_block` left out of its alignment count.
    return LocalBody{median_of(neighbours, height_of),
                     median_of(neighbours, [](const LineMetric& m) { return m.advance; }), *bounds};
}

// Whether any line with a rectangle, other than the skipped ones, is near `rect`.
template <class Skip>
bool near_other_line(const FilterRect& rect, const std::vector<std::optional<FilterRect>>& rects,
                     double length, Skip skip) {
    for (std::size_t j = 0; j < rects.size(); ++j) {
        if (rects[j] && !skip(j) && rects_are_near(rect, *rects[j], length)) return true;
    }
    return false;
}

// Marks a line only after it passes each test in turn: symbols only, body text within reach,
// small, clear of that body, and clear of other lines. A line failing one keeps its verdict.
void mark_isolated_symbol_lines(const OcrResult& result, const FilterInputs& inputs,
                                std::vector<AutoLineVerdict>& verdicts) {
    // The page-wide median only sets how far to search; the size and distance limits below use the
    // local body found there.
    const double body_height = median_of(inputs.metrics, height_of);
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const auto glyphs = count_symbol_glyphs(result.lines[i].text);
        const auto& rect = inputs.rects[i];
        if (!glyphs || !rect) continue;
        const auto body = local_body_text(inputs.metrics, *rect, 18 * body_height);
        if (!body) continue;
        // With a body height of 20 and an advance of 10, a symbol line may be at most 13 high and
        // 16 wide per glyph. Larger ones may be real content.
        if (rect->height() > 0.65 * body->height ||
            rect->width() / static_cast<double>(*glyphs) > 1.6 * body->advance) {
            continue;
        }
        if (!(rect_gap_distance(*rect, body->bounds) > 2.5 * body->height)) continue;
        // The body bounds cover five lines at most, so other lines, such as a heading or another
        // symbol, are checked here. Two symbols close together therefore protect each other from
        // being marked.
        if (near_other_line(*rect, inputs.rects, body->height,
                            [i](std::size_t j) { return j == i; })) {
            continue;
        }
        verdicts[i] = AutoLineVerdict::IsolatedSymbol;
    }
}

// Key labels: some letter, and either a symbol among them or upper-case letters that do not run
// through the alphabet (A, B, C reads as a list, not a keyboard).
bool glyphs_read_as_key_labels(const std::vector<char32_t>& glyphs) {
    if (std::none_of(glyphs.begin(), glyphs.end(), is_ascii_letter)) return false;
    const auto is_symbol = [](char32_t c) { return !is_ascii_letter(c) && !is_ascii_digit(c); };
    if (std::any_of(glyphs.begin(), glyphs.end(), is_symbol)) return true;
    // Without a symbol, one digit or lower-case letter is enough to refuse the run: Q, 1, A fails
    // here.
    if (!std::all_of(glyphs.begin(), glyphs.end(), is_ascii_upper)) return false;
    // One step other than 1 up or down settles it. Q, A, Z passes because Q to A is -16, while C,
    // B, A is refused like A, B, C.
    for (std::size_t k = 1; k < glyphs.size(); ++k) {
        const auto step = static_cast<long>(glyphs[k]) - static_cast<long>(glyphs[k - 1]);
        if (step != 1 && step != -1) return true;
    }
    return false;
}

// Compares an item with one anchor, so membership does not carry over from item to item. For two
// keys 40 wide the centres may differ by 14. The divisors are not zero, since `line_filter_rect`
// refuses empty boxes.
bool in_one_column(const KeyItem& anchor, const KeyItem& item) {
    const FilterRect &a = anchor.rect, &c = item.rect;
    return std::abs(a.centre_x() - c.centre_x()) <= 0.35 * std::max(a.width(), c.width()) &&
           within(a.height() / c.height(), 0.6, 1.7) && within(a.width() / c.width(), 0.6, 1.7);
}

// Two labels one key pitch apart, the upper one ending above the lower one.
bool continue_run(const KeyItem& upper, const KeyItem& lower) {
    // For labels 20 high the centres must be 19 to 56 apart. The column is sorted by top edge, not
    // centre, so the pitch can even be negative, which ends the run.
    const double pitch = lower.rect.centre_y() - upper.rect.centre_y();
    const double mean_height = (upper.rect.height() + lower.rect.height()) / 2;
    return within(pitch, 0.95 * mean_height, 2.8 * mean_height) &&
           upper.rect.bottom < lower.rect.top;
}

// Judges a run as a whole: either each of its lines is marked or none is.
void mark_run_if_detached(const std::vector<KeyItem>& run, const FilterInputs& inputs,
                          double body_height, std::vector<AutoLineVerdict>& verdicts) {
    std::vector<char32_t> glyphs;
    for (const auto& item : run)
        glyphs.push_back(item.glyph);
    // Sorting is done on a copy because `glyphs_read_as_key_labels` needs the glyphs from top to
    // bottom.
    std::vector<char32_t> distinct = glyphs;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    if (run.size() < 3 || distinct.size() < 3 || !glyphs_read_as_key_labels(glyphs)) return;

    FilterRect bounds = run.front().rect;
    for (const auto& item : run)
        extend(bounds, item.rect);
    const auto body = local_body_text(inputs.metrics, bounds, 28 * body_height);
    if (!body) return;
    const double key_height = median_of(run, [](const KeyItem& k) { return k.rect.height(); });
    const double key_width = median_of(run, [](const KeyItem& k) { return k.rect.width(); });
    // Keys must be larger than the text beside them: with body height 20 and advance 10, at least
    // 24 high and 18 wide in the median. This keeps narrow columns of list markers out.
    if (key_height < 1.2 * body->height || key_width < 1.8 * body->advance) return;
    if (!(rect_gap_distance(bounds, body->bounds) > 6 * body->height)) return;
    const auto in_run = [&run](std::size_t j) {
        return std::any_of(run.begin(), run.end(),
                           [j](const KeyItem& item) { return item.line_index == j; });
    };
    // Keys of the run lie close to each other by design and are left out of the test. Another line
    // near just one key spares the whole run.
    for (const auto& item : run) {
        if (near_other_line(item.rect, inputs.rects, body->height, in_run)) return;
    }
    // This replaces a verdict the first pass may have set on the same line.
    for (const auto& item : run)
        verdicts[item.line_index] = AutoLineVerdict::KeyColumn;
}

void mark_key_columns(const OcrResult& result, const FilterInputs& inputs,
                      std::vector<AutoLineVerdict>& verdicts) {
    std::vector<KeyItem> items;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        if (auto item = key_glyph_item(i, result.lines[i], inputs.rects)) {
            items.push_back(*item);
            if (items.size() > kMaxKeyItems) return;
        }
    }
    if (items.empty()) return;
    const double body_height = median_of(inputs.metrics, height_of);
    // Each item takes a turn as anchor because column membership depends on the anchor. The same
    // run may be found several times; marking it again changes nothing. The anchor matches itself,
    // so `column` is never empty.
    for (const auto& anchor : items) {
        std::vector<KeyItem> column;
        for (const auto& item : items) {
            if (in_one_column(anchor, item)) column.push_back(item);
        }
        if (column.size() > kMaxColumnItems) continue;
        std::stable_sort(column.begin(), column.end(), [](const KeyItem& a, const KeyItem& b) {
            return a.rect.top < b.rect.top;
        });
        std::size_t start = 0;
        // The loop goes one past the last index so that the final run is closed as well. Five
        // items with a break after the third give runs of three and two, and the second is too
        // short to be marked.
        for (std::size_t k = 1; k <= column.size(); ++k) {
            if (k < column.size() && continue_run(column[k - 1], column[k])) continue;
            const std::vector<KeyItem> run(column.begin() + static_cast<std::ptrdiff_t>(start),
                                           column.begin() + static_cast<std::ptrdiff_t>(k));
            mark_run_if_detached(run, inputs, body_height, verdicts);
            start = k;
        }
    }
}

} // namespace

bool ocr_lines_match_text(const OcrResult& result) {
    // The limits come first, so oversized input costs no scan.
    if (result.lines.size() > kMaxLines || result.text.size() > kMaxTextBytes) return false;
    const std::string_view text = result.text;
    std::size_t at = 0;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const std::string_view line = result.lines[i].text;
        // A break inside a line would make the join ambiguous: one line "a\nb" would match the
        // same text as the two lines "a" and "b".
        if (line.find_first_of("\r\n") != std::string_view::npos) return false;
        if (i > 0) {
            if (at >= text.size() || text[at] != '\n') return false;
            ++at;
        }
        // `at` never passes the end of the text here, where `substr` would throw. For "ab" and "c"
        // against "ab\nc" it moves through 2, 3 and 4.
        if (text.substr(at, line.size()) != line) return false;
        at += line.size();
    }
    // Text left over after the last line is a mismatch; no lines with empty text is a match.
    return at == text.size();
}

std::optional<FilterRect> line_filter_rect(const OcrLine& line) {
    // The result model keeps only the right-to-left flag; a quad reading any other way than left
    // to right fails the level test below.
    if (line.reversed || !line.box) return std::nullopt;
    const OcrBox& box = *line.box;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (std::uint64_t{box.x} + box.width > kMax || std::uint64_t{box.y} + box.height > kMax ||
        box.width == 0 || box.height == 0) {
        return std::nullopt;
    }
    const FilterRect rect{static_cast<double>(box.x), static_cast<double>(box.y),
                          static_cast<double>(box.x) + box.width,
                          static_cast<double>(box.y) + box.height};
    // The limit is above 1 so that a single narrow glyph still takes part: 14 high by 10 wide
    // passes, while a taller box is treated as vertical text.
    if (rect.height() > 1.4 * rect.width()) return std::nullopt;
    // A line without a quad is judged by its box alone.
    if (line.quad && !quad_runs_level_through(*line.quad, rect)) return std::nullopt;
    return rect;
}

std::optional<LineMetric> line_text_metric(std::string_view text, const FilterRect& rect) {
    // These count code points, not graphemes, so a combining mark that is alphabetic adds to both.
    std::size_t non_blank = 0, alphabetic = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint c = code_point_at(text, i);
        i += c.length;
        if (is_white_space_code_point(c.value)) continue;
        ++non_blank;
        if (is_alphabetic(c.value)) ++alphabetic;
    }
    if (non_blank < 4 || alphabetic < 4) return std::nullopt;
    const double width = rect.width(), height = rect.height();
    if (width < 2.5 * height) return std::nullopt;
    // Eight non-blank characters in a box 160 wide and 20 high give an advance of 20, inside the
    // allowed 3 to 30. Blanks are not counted, so wide spacing raises the advance.
    const double advance = width / static_cast<double>(non_blank);
    if (!within(advance, 0.15 * height, 1.5 * height)) return std::nullopt;
    return LineMetric{rect, advance};
}

std::optional<std::size_t> count_symbol_glyphs(std::string_view text) {
    std::size_t glyphs = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint c = code_point_at(text, i);
        i += c.length;
        if (is_white_space_code_point(c.value)) continue;
        if (c.value == kVariationSelector16) {
            // The emoji presentation selector belongs to the glyph before it.
            if (glyphs == 0) return std::nullopt;
            continue;
        }
        // The counter rises only for a listed glyph, and the fourth one ends the scan. "■ ✓" gives
        // 2, while a single letter anywhere gives nothing.
        if (!is_symbol_glyph(c.value) || ++glyphs > 3) return std::nullopt;
    }
    if (glyphs == 0) return std::nullopt;
    return glyphs;
}

std::optional<KeyItem> key_glyph_item(std::size_t line_index, const OcrLine& line,
                                      const std::vector<std::optional<FilterRect>>& rects) {
    if (line_index >= rects.size() || !rects[line_index]) return std::nullopt;
    const std::string_view text = line.text;
    // These starting values mark "nothing found": a blank line leaves them untouched, so start is
    // not below end and the line is refused.
    std::size_t start = text.size(), end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint c = code_point_at(text, i);
        if (!is_white_space_code_point(c.value)) {
            start = std::min(start, i);
            end = i + c.length;
        }
        i += c.length;
    }
    if (start >= end) return std::nullopt;
    const std::string_view trimmed = text.substr(start, end - start);
    const CodePoint glyph = code_point_at(trimmed, 0);
    // Only variation selectors may follow the first code point, so "A" passes and "AB" does not.
    // The stored glyph leaves the selectors out.
    for (std::size_t i = glyph.length; i < trimmed.size();) {
        const CodePoint c = code_point_at(trimmed, i);
        if (c.value != kVariationSelector16) return std::nullopt;
        i += c.length;
    }
    constexpr std::u32string_view kKeySymbols = U"+-/<>\\^|×√";
    const bool key_like = is_ascii_letter(glyph.value) || is_ascii_digit(glyph.value) ||
                          count_symbol_glyphs(text) ||
                          kKeySymbols.find(glyph.value) != std::u32string_view::npos;
    if (!key_like) return std::nullopt;
    const FilterRect& rect = *rects[line_index];
    // A box 30 high may be 19.5 to 45 wide.
    if (!within(rect.width(), 0.65 * rect.height(), 1.5 * rect.height())) return std::nullopt;
    return KeyItem{line_index, rect, glyph.value};
}

bool is_text_block(const std::vector<LineMetric>& metrics) {
    if (metrics.size() < 3) return false;
    const double m = median_of(metrics, height_of);
    std::vector<const LineMetric*> kept;
    for (const auto& metric : metrics) {
        // Lines of unusual height can neither count nor serve as partners: around a median of 20,
        // only heights from 15 to 27 stay.
        if (within(metric.rect.height(), 0.75 * m, 1.35 * m)) kept.push_back(&metric);
    }
    std::size_t aligned = 0;
    for (const LineMetric* s : kept) {
        // Pointers are compared, not values, so two lines with equal rectangles can still be
        // partners. With a median of 20 the left edges may differ by 30 and the gap may be 80.
        const bool has_partner = std::any_of(kept.begin(), kept.end(), [&](const LineMetric* t) {
            return t != s && std::abs(s->rect.left - t->rect.left) <= 1.5 * m &&
                   rect_gap_distance(s->rect, t->rect) <= 4 * m;
        });
        if (has_partner) ++aligned;
    }
    // The aligned lines need not share one left edge: two separate pairs make four aligned lines
    // and pass.
    return aligned >= 3;
}

bool rects_are_near(const FilterRect& a, const FilterRect& b, double length) {
    const double distance = rect_gap_distance(a, b);
    if (distance <= 2.5 * length) return true;
    // Rows and columns get a longer reach, as lines in them tend to belong together. With length
    // 20, a gap of 50 is near in any direction, 120 along a row and 80 along a column.
    const bool one_row =
        std::abs(a.centre_y() - b.centre_y()) <= 0.75 * std::max(a.height(), b.height());
    if (one_row && distance <= 6 * length) return true;
    const bool one_column =
        std::abs(a.centre_x() - b.centre_x()) <= 0.75 * std::max(a.width(), b.width());
    return one_column && distance <= 4 * length;
}

std::optional<FilterRect> union_rect(const std::vector<LineMetric>& metrics) {
    if (metrics.empty()) return std::nullopt;
    FilterRect bounds = metrics.front().rect;
    for (const auto& metric : metrics)
        extend(bounds, metric.rect);
    return bounds;
}

double rect_gap_distance(const FilterRect& a, const FilterRect& b) {
    // At most one of the two differences is positive, and 0.0 takes over when the spans overlap on
    // this axis. Gaps of 30 across and 40 down give a distance of 50.
    const double gx = std::max({a.left - b.right, b.left - a.right, 0.0});
    const double gy = std::max({a.top - b.bottom, b.top - a.bottom, 0.0});
    return std::hypot(gx, gy);
}

std::vector<AutoLineVerdict> baseline_filter_ocr_lines(const OcrResult& result) {
    // The vector is filled before the input is checked, so callers get one verdict per line even
    // when the result does not qualify.
    std::vector<AutoLineVerdict> verdicts(result.lines.size(), AutoLineVerdict::NoVerdict);
    if (const auto inputs = collect_filter_inputs(result))
        mark_isolated_symbol_lines(result, *inputs, verdicts);
    return verdicts;
}

std::vector<AutoLineVerdict> auto_filter_ocr_lines(const OcrResult& result) {
    std::vector<AutoLineVerdict> verdicts(result.lines.size(), AutoLineVerdict::NoVerdict);
    const auto inputs = collect_filter_inputs(result);
    if (!inputs) return verdicts;
    mark_isolated_symbol_lines(result, *inputs, verdicts);
    // Runs last so that its verdict wins on a line both passes would mark; it does not read what
    // the first pass wrote.
    mark_key_columns(result, *inputs, verdicts);
    return verdicts;
}

} // namespace brivanta::ocr
