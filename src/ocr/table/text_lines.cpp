/*
 * Turns an OCR result into lines with words whose text offsets, boxes and quads agree with each
 * other, and judges whether lines arranged in rows look like a table. Collection is all or
 * nothing: a single mismatch in one word or line rejects the whole result. The numeric check reads
 * cell texts through the collected offsets, so it needs the same result the lines came from.
 * Relaxed mode changes the line count limits, drops the length limit on a line's text and accepts
 * wide gaps between words.
 */
#include "ocr/table/text_lines.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ocr/graphemes.hpp"

namespace brivanta::ocr {

namespace {

constexpr std::uint64_t kMaxCoordinate = 1'000'000;
constexpr double kUnitSlack = 0.000001;

bool fits_limit(const OcrBox& box) {
    return box.width > 0 && box.height > 0 && std::uint64_t{box.x} + box.width <= kMaxCoordinate &&
           std::uint64_t{box.y} + box.height <= kMaxCoordinate;
}

// Covers the C0 and C1 controls, DEL, line and paragraph separators and the marks that steer
// bidirectional text. Tab and newline are among them.
bool is_hidden_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

bool only_spaces(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// Empty when the quad is missing or has no homography. An empty value differs from any direction,
// so comparing the result with a known direction also rules out a missing quad.
std::optional<ReadingDirection> direction_of(const std::optional<OcrQuad>& quad) {
    if (!quad) return std::nullopt;
    const auto homography = quad_homography_from_points(*quad);
    if (!homography) return std::nullopt;
    return quad_reading_direction(*homography);
}

bool is_boundary(const std::vector<std::size_t>& boundaries, std::size_t offset) {
    return std::binary_search(boundaries.begin(), boundaries.end(), offset);
}

// Whether the word's left and right edge midpoints lie on the line's mid-height.
bool on_mid_height(const QuadHomography& line, const QuadHomography& word, double line_height) {
    // The offset is scaled back to pixels: at a line height of 20, v = 0.5004 is 0.008 off and
    // passes, while v = 0.501 is 0.02 off and fails.
    for (const double u : {0.0, 1.0}) {
        const OcrPoint p = apply_homography(word, u, 0.5);
        const auto square = apply_inverse_homography(line, p.x, p.y);
        if (!square || std::abs((square->v - 0.5) * line_height) > 0.01) return false;
    }
    return true;
}

// Accepts the words of one line in reading order; nothing on any doubt.
std::optional<std::vector<TableTextWord>>
collect_line_words(const OcrResult& result, const std::vector<std::size_t>& word_indices,
                   const OcrLine& line, const QuadHomography& line_homography,
                   std::uint64_t line_start, ReadingDirection direction, bool relaxed) {
    // Also guarantees that `covered` is set after the loop.
    if (word_indices.empty()) return std::nullopt;
    const auto boundaries = grapheme_boundaries(line.text);
    const double line_height = static_cast<double>(line.quad->at(3).y) - line.quad->at(0).y;
    const double line_width =
        std::abs(static_cast<double>(line.quad->at(1).x) - line.quad->at(0).x);
    std::vector<TableTextWord> words;
    std::optional<LineSpan> previous_span;
    std::optional<OcrBox> covered;
    std::size_t position = 0;
    for (const std::size_t index : word_indices) {
        const OcrWord& word = result.words[index];
        if (!fits_limit(word.box) || !(word.box == result.boxes[index]) ||
            direction_of(word.quad) != direction || is_white_space(word.text) ||
            word.text.empty()) {
            return std::nullopt;
        }
        // The word must be next in the line, with nothing but spaces skipped: in "ab  cd" the
        // search for "cd" starts at 2 and finds 4. The boundary test stops a match that would cut
        // a grapheme, such as a letter without its combining accent.
        const std::size_t found = line.text.find(word.text, position);
        if (found == std::string::npos ||
            !only_spaces(std::string_view(line.text).substr(position, found - position)) ||
            !is_boundary(boundaries, found) || !is_boundary(boundaries, found + word.text.size())) {
            return std::nullopt;
        }
        const auto homography = quad_homography_within_rect(*word.quad, word.box);
        if (!homography || !upright_quad_homography(*word.quad, direction) ||
            !on_mid_height(line_homography, *homography, line_height)) {
            return std::nullopt;
        }
        const auto span = quad_span_along_line(line_homography, *word.quad);
        if (!span) return std::nullopt;
        if (previous_span) {
            // Neither end may move back along the line, so a word cannot lie strictly inside the
            // one before it.
            if (previous_span->min > span->min + kUnitSlack ||
                previous_span->max > span->max + kUnitSlack)
                return std::nullopt;
            const double gap = (span->min - previous_span->max) * line_width;
            if (gap < -(kUnitSlack * line_width) - 1) return std::nullopt;
            if (!relaxed && gap > std::min(words.back().box.height, word.box.height))
                return std::nullopt;
            covered = union_rect_within_limit(*covered, word.box);
            if (!covered) return std::nullopt;
        } else {
            covered = word.box;
        }
        // Offsets are bytes into the full text, with the end exclusive.
        words.push_back({*word.quad, line_start + found, line_start + found + word.text.size(),
                         word.box, index});
        previous_span = span;
        position = found + word.text.size();
    }
    // The words must fill the line exactly: the union of their boxes equals the line's box, and
    // nothing but spaces is left over.
    if (!(*covered == *line.box) || !only_spaces(std::string_view(line.text).substr(position)))
        return std::nullopt;
    return words;
}

// The centre is the mean of the line centres, not the middle of top and bottom.
struct RowStats {
    double top, bottom, centre;
};

RowStats row_stats(const std::vector<TableTextLine>& row) {
    RowStats stats{INFINITY, -INFINITY, 0};
    for (const auto& line : row) {
        stats.top = std::min<double>(stats.top, line.box.y);
        stats.bottom =
            std::max<double>(stats.bottom, static_cast<double>(line.box.y) + line.box.height);
        stats.centre += line.box.y + line.box.height / 2.0;
    }
    stats.centre /= static_cast<double>(row.size());
    return stats;
}

} // namespace

// Text without a visible character, empty text included, is not clean either.
bool is_clean_cell_text(std::string_view text) {
    bool visible = false;
    for (std::size_t offset = 0; offset < text.size();) {
        const CodePoint point = code_point_at(text, offset);
        if (is_hidden_control(point.value)) return false;
        visible = visible || !is_white_space_code_point(point.value);
        offset += point.length;
    }
    return visible;
}

bool is_short_clean_cell_text(std::string_view text) {
    return is_clean_cell_text(text) && grapheme_boundaries(text).size() - 1 <= 32;
}

// Accepts an optional sign, digits, an optional point with digits after it and an optional percent
// sign, ignoring spaces around them. "-12.5%" passes; "5.", ".5" and "1,000" do not.
bool is_numeric_cell_text(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (digits() == 0) return false;
    }
    if (i < text.size() && text[i] == '%') ++i;
    return i == text.size();
}

std::optional<QuadHomography> upright_quad_homography(const OcrQuad& quad,
                                                      ReadingDirection direction) {
    auto homography = quad_homography_from_points(quad);
    if (!homography) return std::nullopt;
    for (const auto& p : quad) {
        if (p.x < 0 || p.y < 0) return std::nullopt;
    }
    const auto apart = [](float a, float b) {
        return std::abs(static_cast<double>(a) - static_cast<double>(b)) > 0.01;
    };
    // Each side must run along an axis to within 0.01, so slanted quads are refused even when
    // their reading direction matches.
    if (apart(quad[1].y, quad[0].y) || apart(quad[2].y, quad[3].y) || apart(quad[3].x, quad[0].x) ||
        apart(quad[2].x, quad[1].x) || quad_reading_direction(*homography) != direction) {
        return std::nullopt;
    }
    return homography;
}

std::optional<LineSpan> quad_span_along_line(const QuadHomography& line, const OcrQuad& quad) {
    LineSpan span{INFINITY, -INFINITY};
    for (const auto& p : quad) {
        const auto square = apply_inverse_homography(line, p.x, p.y);
        // A corner outside the line's unit square by more than the slack refuses the quad. The
        // span is not clamped, so it can run slightly past 0 or 1.
        if (!square || square->u < -kUnitSlack || square->u > 1 + kUnitSlack ||
            square->v < -kUnitSlack || square->v > 1 + kUnitSlack) {
            return std::nullopt;
        }
        span.min = std::min(span.min, square->u);
        span.max = std::max(span.max, square->u);
    }
    return span;
}

std::optional<OcrBox> union_rect_within_limit(const OcrBox& a, const OcrBox& b) {
    const std::uint64_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const std::uint64_t x1 = std::max(std::uint64_t{a.x} + a.width, std::uint64_t{b.x} + b.width);
    const std::uint64_t y1 = std::max(std::uint64_t{a.y} + a.height, std::uint64_t{b.y} + b.height);
    if (x1 <= x0 || y1 <= y0 || x1 > kMaxCoordinate || y1 > kMaxCoordinate) return std::nullopt;
    return OcrBox{static_cast<std::uint32_t>(x0), static_cast<std::uint32_t>(y0),
                  static_cast<std::uint32_t>(x1 - x0), static_cast<std::uint32_t>(y1 - y0)};
}

std::optional<std::vector<TableTextLine>> collect_table_text_lines(const OcrResult& result,
                                                                   bool relaxed) {
    const std::size_t min_lines = relaxed ? 3 : 6, max_lines = relaxed ? 256 : 4'096;
    if (result.text.empty() || result.text.size() > 1'048'576 || result.lines.size() < min_lines ||
        result.lines.size() > max_lines || result.words.empty() || result.words.size() > 32'768 ||
        result.words.size() != result.boxes.size()) {
        return std::nullopt;
    }
    std::vector<std::vector<std::size_t>> words_of_line(result.lines.size());
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        const std::uint64_t line = result.words[i].line_index;
        // Line indexes may not decrease, so the words of each line form one unbroken run.
        if (line >= result.lines.size() || (i > 0 && line < result.words[i - 1].line_index))
            return std::nullopt;
        words_of_line[line].push_back(i);
    }
    // The first line sets the direction that the other lines and the words must share.
    const auto direction = direction_of(result.lines.front().quad);
    if (!direction) return std::nullopt;
    std::vector<TableTextLine> lines;
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const OcrLine& line = result.lines[i];
        const bool last = i + 1 == result.lines.size();
        // Lines joined by single newlines must give the full text. For "ab", a newline and "cd",
        // the first line covers 0 to 2, the cursor moves to 3 and the second line ends at 5. The
        // newline check also keeps the cursor within the text, which `compare` needs, as it throws
        // on a start past the end.
        if (line.text.size() > result.text.size() || direction_of(line.quad) != direction ||
            !(relaxed ? is_clean_cell_text(line.text) : is_short_clean_cell_text(line.text)) ||
            result.text.compare(cursor, line.text.size(), line.text) != 0 ||
            (!last && (cursor + line.text.size() >= result.text.size() ||
                       result.text[cursor + line.text.size()] != '\n')) ||
            !line.box || !fits_limit(*line.box)) {
            return std::nullopt;
        }
        const auto homography = upright_quad_homography(*line.quad, *direction);
        if (!homography) return std::nullopt;
        auto words = collect_line_words(result, words_of_line[i], line, *homography, cursor,
                                        *direction, relaxed);
        if (!words) return std::nullopt;
        lines.push_back(
            {std::move(*words), i, cursor, cursor + line.text.size(), *line.box, *line.quad});
        cursor += line.text.size() + (last ? 0 : 1);
    }
    if (cursor != result.text.size()) return std::nullopt;
    return lines;
}

bool is_regular_text_table(const TableTextRows& rows) {
    if (rows.size() < 2 || rows.front().size() < 2) return false;
    double smallest = INFINITY, largest = 0;
    for (const auto& row : rows) {
        if (row.size() != rows.front().size()) return false;
        for (const auto& line : row) {
            smallest = std::min<double>(smallest, line.box.height);
            largest = std::max<double>(largest, line.box.height);
        }
    }
    // The smallest line height is the unit for the limits below, and no line may be over 1.5 times
    // as high.
    const double h = smallest;
    if (largest > 1.5 * h) return false;
    std::vector<RowStats> stats;
    for (const auto& row : rows)
        stats.push_back(row_stats(row));
    // The first two rows fix the direction; a later row that turns back gives a step that is not
    // positive.
    const bool downward = stats[0].centre < stats[1].centre;
    double nearest = INFINITY, farthest = 0;
    for (std::size_t k = 1; k < stats.size(); ++k) {
        const RowStats &current = stats[k - 1], &next = stats[k];
        const double step = downward ? next.centre - current.centre : current.centre - next.centre;
        const double gap = downward ? next.top - current.bottom : current.top - next.bottom;
        // For h = 20, row centres may be up to 80 apart, and the rows must leave at least 5
        // between them.
        if (!(step > 0) || step > 4 * h || gap < 0.25 * h) return false;
        nearest = std::min(nearest, step);
        farthest = std::max(farthest, step);
    }
    // Steps must be even: 30 and 38 pass, 30 and 40 do not.
    if (farthest > 1.3 * nearest) return false;
    const std::size_t columns = rows.front().size();
    const bool rightward = rows[0][0].box.x < rows[0][1].box.x;
    double previous_left = 0, previous_right = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        double left_min = INFINITY, left_max = -INFINITY, right_min = INFINITY,
               right_max = -INFINITY, centre_min = INFINITY, centre_max = -INFINITY;
        for (const auto& row : rows) {
            const OcrBox& box = row[c].box;
            const double left = box.x, right = static_cast<double>(box.x) + box.width,
                         centre = box.x + box.width / 2.0;
            left_min = std::min(left_min, left);
            left_max = std::max(left_max, left);
            right_min = std::min(right_min, right);
            right_max = std::max(right_max, right);
            centre_min = std::min(centre_min, centre);
            centre_max = std::max(centre_max, centre);
        }
        const double limit = 0.2 * h;
        // A column is refused only if left edges, right edges and centres all scatter; one aligned
        // kind is enough. With h = 20, the scatter may reach 4.
        if (left_max - left_min > limit && right_max - right_min > limit &&
            centre_max - centre_min > limit) {
            return false;
        }
        if (c > 0) {
            // Measured between the outermost edges of neighbouring columns, so one wide cell
            // narrows the gap for all rows. At h = 20 it must be 40 or more.
            const double gap = rightward ? left_min - previous_right : previous_left - right_max;
            if (gap < 2 * h) return false;
        }
        previous_left = left_min;
        previous_right = right_max;
    }
    return true;
}

bool has_numeric_column(const OcrResult& result, const TableTextRows& rows) {
    if (rows.empty()) return false;
    const std::size_t columns = rows.front().size();
    const auto numeric = [&](const TableTextLine& line) {
        return is_numeric_cell_text(
            std::string_view(result.text).substr(line.text_start, line.text_end - line.text_start));
    };
    const auto column_numeric_from = [&](std::size_t first_row) {
        for (std::size_t c = 0; c < columns; ++c) {
            // A row too short to have the column counts as not numeric.
            if (std::all_of(rows.begin() + static_cast<std::ptrdiff_t>(first_row), rows.end(),
                            [&](const auto& row) { return c < row.size() && numeric(row[c]); }))
                return true;
        }
        return false;
    };
    if (column_numeric_from(0)) return true;
    // With four rows or more the first may be a header: none of its cells may be numeric, and one
    // column must be numeric from the second row on.
    return rows.size() > 3 && std::none_of(rows.front().begin(), rows.front().end(), numeric) &&
           column_numeric_from(1);
}

} // namespace brivanta::ocr
