/*
 * Ties the characters decoded for one line to its words, box and quad, and turns their recognition
 * steps into positions of grapheme clusters along the line. Building a record validates all the
 * inputs against each other and stores them; reusing it repeats the same derivations on the
 * current line and compares the results with the record. The positions themselves are not stored
 * but computed again on reuse. A failed check gives nullopt, never a partial result.
 */
#include "ocr/recognition_graphemes.hpp"

#include <algorithm>
#include <cmath>

#include "ocr/graphemes.hpp"
#include "ocr/quad_homography.hpp"

namespace brivanta::ocr {

namespace {

// Text size is counted in bytes. These limits are checked before the loops and comparisons they
// bound.
constexpr std::uint64_t kMaxText = 65'536;
constexpr std::size_t kMaxSpans = 32'768;
constexpr std::size_t kMaxGraphemes = 4'096;
constexpr std::uint64_t kMaxSteps = 65'536;
constexpr std::uint32_t kMaxCoordinate = 1'000'000;

// The lower bounds on steps and width also keep the later division by their product away from
// zero.
bool steps_valid(std::uint64_t steps, std::uint64_t width, std::uint64_t padded) {
    return padded <= kMaxSteps && steps >= 1 && steps <= kMaxSteps && width >= 1 && width <= padded;
}

// The sums are made in 64 bits, so a large 32-bit origin plus size cannot wrap round and pass the
// limit.
bool box_valid(const OcrBox& box) {
    return box.width >= 1 && box.height >= 1 &&
           std::uint64_t{box.x} + box.width <= kMaxCoordinate &&
           std::uint64_t{box.y} + box.height <= kMaxCoordinate;
}

// Covers U+0000 to U+001F and U+007F to U+009F, so tabs, line feeds and carriage returns
// disqualify a line.
bool has_control_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto c = code_point_at(text, i);
        if (c.value <= 0x1F || (c.value >= 0x7F && c.value <= 0x9F)) return true;
        i += c.length;
    }
    return false;
}

// In UTF-8 the bytes 10xxxxxx continue a character; an offset pointing at one would split it. The
// end of the text counts as a boundary.
bool is_character_boundary(std::string_view text, std::uint64_t at) {
    return at == text.size() ||
           (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

} // namespace

// Finds each word's byte range by walking the line text once, in word order. The words must
// account for the whole text apart from white space: "ab cd" with the words "ab" and "cd" gives
// 0-2 and 3-5. The pointers must not be null.
std::optional<MappedLineWords> map_line_words(std::uint64_t line_index, const OcrLine& line,
                                              const std::vector<const OcrWord*>& words) {
    const std::string& text = line.text;
    if (text.empty() || text.size() > kMaxText || has_control_character(text)) return std::nullopt;
    if (words.empty() || words.size() > kMaxSpans || !line.box || !box_valid(*line.box) ||
        !line.quad)
        return std::nullopt;
    for (const auto& p : *line.quad) {
        if (p.x < 0 || p.y < 0) return std::nullopt;
    }
    const auto homography = quad_homography_from_points(*line.quad);
    if (!homography) return std::nullopt;
    // Maps two points at opposite ends of the line's middle into the image. The reversed flag must
    // agree with whether the first lands to the right of the second.
    if (line.reversed !=
        (apply_homography(*homography, 0, 0.5).x > apply_homography(*homography, 1, 0.5).x)) {
        return std::nullopt;
    }
    MappedLineWords mapped{*line.quad, *line.box, {}};
    std::size_t cursor = 0;
    std::vector<OcrBox> boxes;
    for (const OcrWord* word : words) {
        if (word->line_index != line_index || word->text.empty() || is_white_space(word->text) ||
            word->text.size() > text.size() || !box_valid(word->box) ||
            word->reversed != line.reversed) {
            return std::nullopt;
        }
        // Searching from the cursor gives repeated words successive places: the two words of "a a"
        // land at 0 and 2.
        const auto found = text.find(word->text, cursor);
        if (found == std::string::npos) return std::nullopt;
        // A search may skip over text that no word holds; anything but white space in the skipped
        // part rejects the line.
        if (found > cursor &&
            !is_white_space(std::string_view(text).substr(cursor, found - cursor)))
            return std::nullopt;
        cursor = found + word->text.size();
        mapped.words.push_back({word->text, found, cursor, word->box, word->reversed});
        boxes.push_back(word->box);
    }
    // Exact equality is required, so a word missing from an edge of the line, or a box changed by
    // itself, is caught.
    if (!(union_boxes(boxes) == line.box)) return std::nullopt;
    if (cursor < text.size() && !is_white_space(std::string_view(text).substr(cursor)))
        return std::nullopt;
    return mapped;
}

// Assigns whole decoded characters to each cluster. If "e" takes bytes 0-1 and a combining accent
// bytes 1-3, they form one cluster 0-3 with characters 0 up to, not including, 2.
std::optional<std::vector<LineGrapheme>>
group_char_spans_into_graphemes(const std::string& text, const std::vector<CtcCharSpan>& chars) {
    if (text.empty() || text.size() > kMaxText || chars.empty() || chars.size() > kMaxSpans)
        return std::nullopt;
    const auto bounds = grapheme_boundaries(text);
    if (bounds.size() - 1 > kMaxGraphemes) return std::nullopt;
    std::uint64_t expected_start = 0, previous_end_step = 0;
    for (const auto& span : chars) {
        // Byte ranges must follow each other without a gap, whereas steps may leave gaps but must
        // not overlap or go back.
        if (span.byte_start != expected_start || span.byte_start >= span.byte_end ||
            !is_character_boundary(text, span.byte_start) ||
            !is_character_boundary(text, span.byte_end) || span.first_step >= span.end_step ||
            span.first_step < previous_end_step) {
            return std::nullopt;
        }
        expected_start = span.byte_end;
        previous_end_step = span.end_step;
    }
    // The spans were checked to be contiguous from 0, so reaching the text's end proves that they
    // cover all of it.
    if (expected_start != text.size()) return std::nullopt;
    std::vector<LineGrapheme> graphemes;
    std::size_t next = 0;
    for (std::size_t g = 0; g + 1 < bounds.size(); ++g) {
        const std::uint64_t start = bounds[g], end = bounds[g + 1];
        const std::size_t first = next;
        while (next < chars.size() && chars[next].byte_end <= end)
            ++next;
        // Fails when a character straddles a cluster's end. One span 0-2 over the two clusters of
        // "ab" does not fit into cluster 0-1, so that cluster gets nothing. The first test also
        // guards the indexing that follows.
        if (next == first || chars[first].byte_start != start || chars[next - 1].byte_end != end)
            return std::nullopt;
        graphemes.push_back({start, end, first, next});
    }
    return graphemes;
}

std::optional<std::vector<GraphemePosition>>
place_line_graphemes(const std::vector<LineGrapheme>& graphemes,
                     const std::vector<CtcCharSpan>& chars, std::uint64_t steps,
                     std::uint64_t recognition_width, std::uint64_t padded_width) {
    std::vector<GraphemePosition> positions;
    // Steps cover the padded width, while positions are fractions of the width without padding.
    // With 40 steps, width 160 and padded width 320 the scale is 0.05, so step 10 lies at 0.5 and
    // step 20 at 1.
    const double scale = static_cast<double>(padded_width) /
                         (static_cast<double>(recognition_width) * static_cast<double>(steps));
    for (const auto& g : graphemes) {
        if (g.first_char >= g.end_char || g.end_char > chars.size()) return std::nullopt;
        const std::uint64_t a = chars[g.first_char].first_step, b = chars[g.end_char - 1].end_step;
        if (b > steps) return std::nullopt;
        const double from = static_cast<double>(a) * scale, to = static_cast<double>(b) * scale;
        // An end above 1 means that the character was read partly or wholly in the padding.
        if (!std::isfinite(from) || !std::isfinite(to) || from < 0 || to > 1 || !(from < to))
            return std::nullopt;
        positions.push_back({g.start, g.end, from, to});
    }
    return positions;
}

std::optional<LineGraphemeGeometry>
build_line_grapheme_geometry(std::uint64_t line_index, const OcrLine& line,
                             const std::vector<const OcrWord*>& words,
                             const std::vector<CtcCharSpan>& chars, LineRecognitionSteps steps) {
    if (!steps_valid(steps.steps, steps.recognition_width, steps.padded_width)) return std::nullopt;
    auto mapped = map_line_words(line_index, line, words);
    if (!mapped) return std::nullopt;
    auto graphemes = group_char_spans_into_graphemes(line.text, chars);
    if (!graphemes) return std::nullopt;
    // The positions are computed just to prove that the record can be placed; the values are
    // dropped.
    if (!place_line_graphemes(*graphemes, chars, steps.steps, steps.recognition_width,
                              steps.padded_width)) {
        return std::nullopt;
    }
    // The display quad and the span start and end keep their defaults here.
    LineGraphemeGeometry record;
    record.text = line.text;
    record.words = std::move(mapped->words);
    record.chars = chars;
    record.graphemes = std::move(*graphemes);
    record.box = mapped->box;
    record.quad = mapped->quad;
    record.steps = steps.steps;
    record.recognition_width = steps.recognition_width;
    record.padded_width = steps.padded_width;
    record.reversed = line.reversed;
    return record;
}

// Accepts a record only if the line's text, box, quad and direction are unchanged and the words
// and clusters derived now equal the stored ones. Steps and characters come from the record, as
// the line does not carry them.
std::optional<std::vector<GraphemePosition>>
reuse_line_grapheme_geometry(const LineGraphemeGeometry& record, std::uint64_t line_index,
                             const OcrLine& line, const std::vector<const OcrWord*>& words) {
    // Bounds the stored sizes before the element-by-element comparisons below.
    if (record.text.size() > kMaxText || record.chars.size() > kMaxSpans ||
        record.graphemes.size() > kMaxGraphemes || record.words.size() > kMaxSpans) {
        return std::nullopt;
    }
    if (record.text != line.text || !line.box || !(*line.box == record.box) ||
        line.reversed != record.reversed || !line.quad || !(*line.quad == record.quad)) {
        return std::nullopt;
    }
    if (!steps_valid(record.steps, record.recognition_width, record.padded_width))
        return std::nullopt;
    const auto mapped = map_line_words(line_index, line, words);
    if (!mapped || mapped->words != record.words) return std::nullopt;
    const auto graphemes = group_char_spans_into_graphemes(line.text, record.chars);
    if (!graphemes || *graphemes != record.graphemes) return std::nullopt;
    return place_line_graphemes(record.graphemes, record.chars, record.steps,
                                record.recognition_width, record.padded_width);
}

} // namespace brivanta::ocr
