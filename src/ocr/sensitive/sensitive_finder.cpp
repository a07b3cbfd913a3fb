/*
 * Finds sensitive text in a recognition result and gives each match the image quads that cover it.
 * The result is first checked against size limits and for agreement between text and lines; then
 * each line is scanned, its words are laid over its text as byte spans, and candidates are clipped
 * to those spans. A word covered whole gives its own quad, a word covered in part gives one quad
 * per grapheme, cut from the line's quad. A candidate that cannot be covered completely is left
 * out, while a passed limit empties the whole result.
 */
#include "ocr/sensitive/sensitive_finder.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "ocr/graphemes.hpp"
#include "ocr/quad_homography.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr {

namespace {

constexpr std::size_t kMaxTextBytes = 1'048'576;
constexpr std::size_t kMaxLines = 4096;
constexpr std::size_t kMaxWords = 32'768;
constexpr std::size_t kMaxLineBytes = 65'536;
constexpr std::size_t kMaxDetailItems = 32'768;
constexpr std::uint32_t kMaxExtent = 1'000'000;

// Covers C0, DEL and C1, so tab and line feed count too; a line that holds a line feed of its own
// is refused by the input check.
bool has_control_character(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto cp = code_point_at(text, at);
        if (cp.value <= 0x1F || (cp.value >= 0x7F && cp.value <= 0x9F)) return true;
        at += cp.length;
    }
    return false;
}

bool white_or_empty(std::string_view text) { return text.empty() || is_white_space(text); }

std::string_view trimmed(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const auto cp = code_point_at(text, start);
        if (!is_white_space_code_point(cp.value)) break;
        start += cp.length;
    }
    std::size_t end = text.size();
    while (end > start) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte: for a three-byte
        // character ending at 9, `at` goes 8, 7, 6.
        std::size_t at = end - 1;
        while (at > start && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
        if (!is_white_space_code_point(code_point_at(text, at).value)) break;
        end = at;
    }
    return text.substr(start, end - start);
}

struct WordSpan {
    const OcrWord* word;
    std::uint64_t start, end;
};

// The spans of a line's words in its text, when the words rebuild the line exactly.
std::optional<std::vector<WordSpan>> line_word_spans(const OcrLine& line, const std::vector<const OcrWord*>& words) {
    if (!line.box || !box_fits_within(*line.box, kMaxExtent, kMaxExtent) || words.empty()) return std::nullopt;
    std::vector<WordSpan> spans;
    std::size_t cursor = 0;
    for (const OcrWord* word : words) {
        if (trimmed(word->text).empty() || has_control_character(word->text) ||
            !box_fits_within(word->box, kMaxExtent, kMaxExtent) || word->reversed != line.reversed)
            return std::nullopt;
        if (std::ranges::any_of(spans, [&](const WordSpan& s) { return s.word->box == word->box; })) return std::nullopt;
        // Searching from the cursor keeps repeated words apart and in order: for "a b a" the spans
        // are [0,1), [2,3) and [4,5). Anything but white space skipped on the way means the words
        // do not account for the line.
        const auto at = line.text.find(word->text, cursor);
        if (at == std::string::npos || !white_or_empty(std::string_view(line.text).substr(cursor, at - cursor)))
            return std::nullopt;
        spans.push_back({word, at, at + word->text.size()});
        cursor = at + word->text.size();
    }
    std::vector<OcrBox> boxes;
    for (const auto& s : spans) boxes.push_back(s.word->box);
    if (union_boxes(boxes) != line.box) return std::nullopt;
    if (!white_or_empty(std::string_view(line.text).substr(cursor))) return std::nullopt;
    return spans;
}

// The quad of a word the match covers whole.
std::optional<OcrQuad> whole_word_region(const OcrWord& word) {
    if (!word.quad) return std::nullopt;
    const auto h = quad_homography_within_rect(*word.quad, word.box);
    if (!h) return std::nullopt;
    // Maps the middles of the unit square's left and right edges into the image; the direction
    // between them must agree with the word's `reversed` flag. Equal x values count as not
    // reversed.
    const bool runs_left = apply_homography(*h, 0, 0.5).x > apply_homography(*h, 1, 0.5).x;
    if (word.reversed != runs_left || !checked_quad_bounds(*word.quad)) return std::nullopt;
    return *word.quad;
}

struct LineGeometry {
    QuadHomography homography;
    std::vector<GraphemePosition> graphemes;
};

std::optional<LineGeometry> line_geometry(std::uint64_t index, const OcrLine& line,
                                          const std::vector<const OcrWord*>& words) {
    if (!line.detail) return std::nullopt;
    auto h = quad_homography_from_points(line.detail->quad);
    if (!h) return std::nullopt;
    auto graphemes = reuse_line_grapheme_geometry(*line.detail, index, line, words);
    if (!graphemes) return std::nullopt;
    return LineGeometry{*h, std::move(*graphemes)};
}

// One region per non-blank grapheme of [from, to), which the line's graphemes must tile exactly.
bool partial_word_regions(const LineGeometry& geometry, std::string_view text, std::uint64_t from, std::uint64_t to,
                          std::vector<OcrQuad>& regions) {
    // `next` is the byte where the following grapheme must begin. For [2,5), graphemes [2,3) and
    // [3,5) pass; a gap, or a grapheme such as [4,6) that crosses the end, fails.
    std::uint64_t next = from;
    for (const auto& g : geometry.graphemes) {
        if (g.end <= from || g.start >= to) continue;
        if (g.start != next || g.end > to) return false;
        next = g.end;
        if (is_white_space(text.substr(g.start, g.end - g.start))) continue;
        const auto& h = geometry.homography;
        // `from` and `to` are positions along the line's quad, and the slice takes its full
        // height, from 0 to 1.
        const OcrQuad quad{apply_homography(h, g.from, 0), apply_homography(h, g.to, 0), apply_homography(h, g.to, 1),
                           apply_homography(h, g.from, 1)};
        if (!checked_quad_bounds(quad)) return false;
        regions.push_back(quad);
        if (regions.size() > kMaxSensitiveRegions) return false;
    }
    return next == to;
}

std::optional<std::vector<OcrQuad>> candidate_regions(const SensitiveCandidate& candidate, std::uint64_t line_index,
                                                      const OcrLine& line, const std::vector<const OcrWord*>& words,
                                                      const std::vector<WordSpan>& spans) {
    const std::string_view text = line.text;
    std::vector<OcrQuad> regions;
    // Outer empty means not yet asked for, inner empty means the line has no usable geometry; so
    // it is worked out at most once per candidate, and only when a word is covered in part.
    std::optional<std::optional<LineGeometry>> geometry;
    std::uint64_t cursor = candidate.start;
    for (const auto& span : spans) {
        // For a candidate [3,10) over words [0,5) and [6,10), the first is clipped to [3,5) and
        // cut by graphemes, the second is taken whole; byte 5 between them must be white space.
        const std::uint64_t from = std::max(candidate.start, span.start);
        const std::uint64_t to = std::min(candidate.end, span.end);
        if (from >= to) continue;
        if (from < cursor || !white_or_empty(text.substr(cursor, from - cursor))) return std::nullopt;
        cursor = to;
        if (from == span.start && to == span.end) {
            const auto quad = whole_word_region(*span.word);
            if (!quad) return std::nullopt;
            regions.push_back(*quad);
            continue;
        }
        if (!geometry) geometry = line_geometry(line_index, line, words);
        if (!*geometry || !partial_word_regions(**geometry, text, from, to, regions)) return std::nullopt;
    }
    if (regions.empty() || !white_or_empty(text.substr(cursor, candidate.end - cursor))) return std::nullopt;
    return regions;
}

}  // namespace

bool sensitive_scan_input_is_valid(const OcrResult& result) {
    if (result.text.empty() || result.text.size() > kMaxTextBytes || result.lines.empty() ||
        result.lines.size() > kMaxLines || result.words.size() > kMaxWords)
        return false;
    std::size_t word_bytes = 0;
    for (const auto& word : result.words) {
        // `find_sensitive_matches` indexes its per-line lists with this value, so it has to be in
        // range.
        if (word.line_index >= result.lines.size()) return false;
        word_bytes += word.text.size();
    }
    // The join must match byte for byte, since match offsets into the full text are summed from
    // line lengths.
    if (word_bytes > kMaxTextBytes || join_line_texts(result.lines) != result.text) return false;
    std::size_t chars = 0, graphemes = 0;
    for (const auto& line : result.lines) {
        if (line.text.size() > kMaxLineBytes || has_control_character(line.text)) return false;
        if (line.detail) {
            chars += line.detail->chars.size();
            graphemes += line.detail->graphemes.size();
        }
    }
    return chars <= kMaxDetailItems && graphemes <= kMaxDetailItems;
}

// The corners' extremes give the bounds: x from 10 to 30 gives left 10 and width 20. One corner
// that is not finite or lies outside the range refuses the quad.
std::optional<QuadBounds> checked_quad_bounds(const OcrQuad& quad) {
    if (!quad_homography_from_points(quad)) return std::nullopt;
    float left = quad[0].x, top = quad[0].y, right = left, bottom = top;
    for (const auto& p : quad) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || p.x < 0 || p.y < 0 || p.x > float{kMaxExtent} ||
            p.y > float{kMaxExtent})
            return std::nullopt;
        left = std::min(left, p.x);
        top = std::min(top, p.y);
        right = std::max(right, p.x);
        bottom = std::max(bottom, p.y);
    }
    if (!(right - left > 0) || !(bottom - top > 0)) return std::nullopt;
    return QuadBounds{left, top, right - left, bottom - top};
}

std::vector<SensitiveMatch> find_sensitive_matches(const OcrResult& result) {
    if (!sensitive_scan_input_is_valid(result)) return {};
    std::vector<std::vector<const OcrWord*>> words(result.lines.size());
    for (const auto& word : result.words) words[word.line_index].push_back(&word);
    std::vector<SensitiveMatch> matches;
    std::size_t kept = 0, region_total = 0;
    std::uint64_t line_offset = 0;
    // Each line advances the offset by its length plus one for the joining line feed: after "ab"
    // the next line starts at 3. The step sits in the loop header so that `continue` cannot skip
    // it.
    for (std::uint64_t i = 0; i < result.lines.size(); line_offset += result.lines[i].text.size() + 1, ++i) {
        const OcrLine& line = result.lines[i];
        auto scanned = scan_sensitive_candidates(line.text);
        if (!scanned) return {};
        const auto candidates = drop_overlapping_candidates(std::move(*scanned));
        // Counts candidates before they are placed, so those dropped later for lack of regions
        // still use up the limit.
        kept += candidates.size();
        if (kept > kMaxSensitiveMatches) return {};
        if (candidates.empty()) continue;
        const auto spans = line_word_spans(line, words[i]);
        if (!spans) continue;
        for (const auto& candidate : candidates) {
            auto regions = candidate_regions(candidate, i, line, words[i], *spans);
            if (!regions) continue;
            region_total += regions->size();
            if (region_total > kMaxSensitiveRegions) return {};
            matches.push_back({std::move(*regions), matches.size(), line_offset + candidate.start,
                               line_offset + candidate.end, i, candidate.kind});
        }
    }
    return matches;
}

// The check reads only text, words and lines, the parts copied here, so the copy passes it again.
std::optional<OcrResult> copy_result_for_sensitive_scan(const OcrResult& result) {
    if (!sensitive_scan_input_is_valid(result)) return std::nullopt;
    return OcrResult{result.text, {}, result.words, result.lines};
}

}  // namespace brivanta::ocr
