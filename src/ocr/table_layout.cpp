/*
 * Builds a table grid with cell text from an OCR result. The text is first cut into pieces, about
 * one box per visible grapheme, each tied to its byte range in a line and to a word or line group.
 * A grid then comes from the detected ruling lines, with narrow empty bands collapsed, or from the
 * alignment of the pieces themselves, and the pieces are dropped into its cells by overlap. Strict
 * mode gives up on the first line it cannot place, while lenient mode splits that line's box
 * evenly. Failure travels as an empty optional, and grids are validated before they are returned
 * filled.
 */
#include "ocr/table_layout.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "ocr/graphemes.hpp"
#include "ocr/quad_homography.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr {

namespace {

constexpr std::uint32_t kMaxCoordinate = 1'000'000;
constexpr std::size_t kMaxPieces = 32'768;
constexpr std::uint64_t kLineGroupOffset = 32'768;

bool box_usable(const std::optional<OcrBox>& box) {
    // The sums are taken in 64 bits, because x + width in 32 bits could wrap and pass the limit.
    return box && box->width > 0 && box->height > 0 &&
           std::uint64_t{box->x} + box->width <= kMaxCoordinate &&
           std::uint64_t{box->y} + box->height <= kMaxCoordinate;
}

// The homography of a line quad with every coordinate inside 0..1,000,000.
std::optional<QuadHomography> checked_quad_homography(const std::optional<OcrQuad>& quad) {
    if (!quad) return std::nullopt;
    for (const auto& p : *quad) {
        // Written as a negated range test so that a NaN coordinate, which fails every comparison,
        // is rejected as well.
        if (!(p.x >= 0 && p.x <= kMaxCoordinate && p.y >= 0 && p.y <= kMaxCoordinate))
            return std::nullopt;
    }
    return quad_homography_from_points(*quad);
}

// Follows the middle of the quad from its left end to its right end. The line must run towards
// larger x and may rise or fall by at most 12% of its run, so 12 pixels over 100 still pass and 13
// do not.
bool is_horizontal(const QuadHomography& homography) {
    const OcrPoint start = apply_homography(homography, 0, 0.5);
    const OcrPoint end = apply_homography(homography, 1, 0.5);
    return end.x > start.x && std::abs(end.y - start.y) <= 0.12f * (end.x - start.x);
}

// Tells build_text_pieces how to go on: take the pieces, try pieces_from_words, or treat the line
// as unplaced. Fallback skips the word way, so strict mode then fails and lenient mode splits the
// line box.
enum class DetailOutcome { Placed, UseWords, Fallback };
struct DetailPieces {
    DetailOutcome outcome;
    std::vector<TextPiece> pieces;
};

// The pieces of a horizontal line from its recognition detail: one box per grapheme where the
// recogniser read it. A line without a usable detail goes the word way.
DetailPieces pieces_from_detail(const OcrResult& result, std::uint64_t line_index,
                                const std::vector<std::size_t>& word_indices,
                                std::uint64_t& items) {
    const auto& line = result.lines[line_index];
    if (!line.detail) return {DetailOutcome::UseWords, {}};
    // The counter belongs to the caller and runs over all lines of the result, so the limit holds
    // for the total and not per line. It grows even when the detail turns out to be unusable.
    items += line.detail->chars.size();
    if (items > kMaxPieces) return {DetailOutcome::Fallback, {}};
    std::vector<const OcrWord*> words;
    for (const std::size_t index : word_indices)
        words.push_back(&result.words[index]);
    const auto positions = reuse_line_grapheme_geometry(*line.detail, line_index, line, words);
    if (!positions) return {DetailOutcome::UseWords, {}};
    const auto homography = checked_quad_homography(line.detail->quad);
    if (!homography) return {DetailOutcome::Fallback, {}};
    DetailPieces placed{DetailOutcome::Placed, {}};
    for (const auto& position : *positions) {
        // An empty range or one past the end of the text would break the substr below and the
        // copying of cell text later, so one bad position discards the whole line's detail.
        if (position.start >= position.end || position.end > line.text.size())
            return {DetailOutcome::Fallback, {}};
        // White space gets no piece. fill_cells_from_pieces puts it back from the line text when
        // both neighbours land in the same cell.
        if (is_white_space(
                std::string_view(line.text).substr(position.start, position.end - position.start)))
            continue;
        // The infinities let the first corner set all four bounds. A tilted grapheme maps to a
        // slanted quad, and the piece takes the upright box around its four corners.
        double min_x = INFINITY, min_y = INFINITY, max_x = -INFINITY, max_y = -INFINITY;
        for (const auto& [u, v] : {std::pair{position.from, 0.0},
                                   {position.to, 0.0},
                                   {position.from, 1.0},
                                   {position.to, 1.0}}) {
            const OcrPoint p = apply_homography(*homography, u, v);
            min_x = std::min<double>(min_x, p.x);
            min_y = std::min<double>(min_y, p.y);
            max_x = std::max<double>(max_x, p.x);
            max_y = std::max<double>(max_y, p.y);
        }
        // The range is checked while the values are still floating point, because casting a
        // negative or too large number to uint32_t is undefined.
        if (!(max_x <= kMaxCoordinate && max_y <= kMaxCoordinate && min_x >= 0 && min_y >= 0)) {
            return {DetailOutcome::Fallback, {}};
        }
        // Rounds outwards so that the box covers the whole grapheme: 10.4 to 17.2 becomes 10 to
        // 18, a width of 8.
        const auto x0 = static_cast<std::uint32_t>(std::floor(min_x)),
                   y0 = static_cast<std::uint32_t>(std::floor(min_y));
        const auto x1 = static_cast<std::uint32_t>(std::ceil(max_x)),
                   y1 = static_cast<std::uint32_t>(std::ceil(max_y));
        // A grapheme whose from and to fall on the same whole pixel would have no width, and a
        // piece without area could not overlap a cell.
        if (x0 >= x1 || y0 >= y1 || x1 > kMaxCoordinate || y1 > kMaxCoordinate)
            return {DetailOutcome::Fallback, {}};
        placed.pieces.push_back({position.start, position.end, x0, y0, x1 - x0, y1 - y0, line_index,
                                 line_index + kLineGroupOffset});
    }
    return placed;
}

// The pieces of one line by way of its words; nothing when a word cannot be placed exactly.
std::optional<std::vector<TextPiece>>
pieces_from_words(const OcrResult& result, std::uint64_t line_index,
                  const std::vector<std::size_t>& word_indices) {
    const auto& line = result.lines[line_index];
    std::vector<TextPiece> pieces;
    // With no words the line box itself is divided, and the pieces carry the line's group instead
    // of a word's. The caller has already checked that line.box is present and usable.
    if (word_indices.empty()) {
        if (!split_box_over_graphemes(pieces, line_index, 0, line.text, *line.box,
                                      line_index + kLineGroupOffset)) {
            return std::nullopt;
        }
        return pieces;
    }
    // Everything before this byte of the line text is accounted for. Words are searched from here
    // onwards, so they must come in reading order, and a repeated word matches its next occurrence
    // and not an earlier one.
    std::size_t offset = 0;
    for (const std::size_t index : word_indices) {
        const auto& word = result.words[index];
        if (word.reversed || !box_usable(word.box) || !word.quad ||
            !quad_homography_within_rect(*word.quad, word.box)) {
            return std::nullopt;
        }
        const auto found = line.text.find(word.text, offset);
        // An empty word would be found at any offset and place nothing, so it fails the line.
        if (found == std::string::npos || word.text.empty()) return std::nullopt;
        // Only white space may lie between two words. For "ab cd" the second search starts at 2
        // and finds "cd" at 3, leaving " " between them; any other skipped text would be lost from
        // the table.
        if (found > offset &&
            !is_white_space(std::string_view(line.text).substr(offset, found - offset))) {
            return std::nullopt;
        }
        // The base is the word's place in the line, so the pieces hold offsets into the line text
        // and not into the word.
        if (!split_box_over_graphemes(pieces, line_index, found, word.text, word.box, index))
            return std::nullopt;
        offset = found + word.text.size();
    }
    // The rest after the last word has to be white space too, or the line would lose its ending.
    if (offset < line.text.size() && !is_white_space(std::string_view(line.text).substr(offset)))
        return std::nullopt;
    return pieces;
}

// Sorts its own copy and takes the upper middle for an even count: 10, 20, 30, 40 gives 30. The
// list must not be empty.
std::uint32_t median_of(std::vector<std::uint32_t> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A run of neighbouring pieces of one line without a wide gap. x1 and y1 lie one past the last
// pixel.
struct Segment {
    std::uint32_t x0, x1, y0, y1;
    std::uint32_t centre() const { return y0 + (y1 - y0) / 2; }
};

// Segments taken to share one table row, with lo and hi as their common vertical extent. The
// centre moves as segments join.
struct Cluster {
    std::uint32_t lo, hi;
    std::vector<Segment> segments;
    std::uint32_t centre() const { return lo + (hi - lo) / 2; }
};

struct Interval {
    std::uint32_t x0, x1;
};

// Needs segments sorted by x0, since each is compared only with the interval before it. The result
// runs left to right with gaps wider than join_gap; with a join_gap of 16, segments 0..50 and
// 60..90 merge into 0..90.
std::vector<Interval> merge_intervals(const std::vector<Segment>& segments,
                                      std::uint32_t join_gap) {
    std::vector<Interval> intervals;
    for (const auto& s : segments) {
        if (!intervals.empty() && s.x0 <= intervals.back().x1 + join_gap) {
            intervals.back().x1 = std::max(intervals.back().x1, s.x1);
        } else {
            intervals.push_back({s.x0, s.x1});
        }
    }
    return intervals;
}

// Cuts each line where the gap between pieces is wide, so that one OCR line crossing several
// columns yields several segments. The by_line map keeps pieces of different lines from joining
// even when they touch.
std::vector<Segment> build_segments(const std::vector<TextPiece>& pieces) {
    std::map<std::uint64_t, std::vector<TextPiece>> by_line;
    for (const auto& p : pieces)
        by_line[p.line].push_back(p);
    std::vector<Segment> segments;
    for (auto& [line, line_pieces] : by_line) {
        std::stable_sort(line_pieces.begin(), line_pieces.end(),
                         [](const TextPiece& a, const TextPiece& b) { return a.x < b.x; });
        std::optional<Segment> current;
        for (const auto& p : line_pieces) {
            if (current) {
                // The allowed gap is half the smaller height, but at least 3 pixels for tiny text.
                // With heights 20 and 24 it is 10, so a piece starting 10 pixels after the run
                // joins it and one starting 11 pixels after opens a new segment.
                std::uint32_t t = std::min(p.height, current->y1 - current->y0) / 2;
                if (t < 4) t = 3;
                if (p.x <= current->x1 + t) {
                    current->x1 = std::max(current->x1, p.x + p.width);
                    current->y0 = std::min(current->y0, p.y);
                    current->y1 = std::max(current->y1, p.y + p.height);
                    continue;
                }
                segments.push_back(*current);
            }
            current = Segment{p.x, p.x + p.width, p.y, p.y + p.height};
        }
        if (current) segments.push_back(*current);
    }
    return segments;
}

// Passes a missing grid through as a failure, so callers can chain building and filling.
std::optional<TableGrid> filled(const OcrResult& result, const std::vector<TextPiece>& pieces,
                                const std::optional<TableGrid>& grid) {
    if (!grid) return std::nullopt;
    return fill_cells_from_pieces(result, pieces, *grid);
}

} // namespace

// Divides the box into equal slices, one per grapheme, and appends a piece for each that is not
// white space. White space still uses up its slice, so the letters after it keep their place. On
// false nothing has been appended; a text of white space alone gives true and no pieces.
bool split_box_over_graphemes(std::vector<TextPiece>& pieces, std::uint64_t line,
                              std::uint64_t base, const std::string& text, const OcrBox& box,
                              std::uint64_t group) {
    if (box.width == 0 || box.height == 0 || std::uint64_t{box.x} + box.width > kMaxCoordinate ||
        std::uint64_t{box.y} + box.height > kMaxCoordinate) {
        return false;
    }
    const auto boundaries = grapheme_boundaries(text);
    const std::uint64_t count = boundaries.size() - 1;
    if (count == 0 || count > kMaxPieces) return false;
    for (std::uint64_t k = 0; k < count; ++k) {
        const std::size_t start = boundaries[k], end = boundaries[k + 1];
        if (is_white_space(std::string_view(text).substr(start, end - start))) continue;
        // Both ends come from the full width, so rounding does not add up: width 100 over three
        // graphemes gives 0..33, 33..66 and 66..100.
        const std::uint64_t left = box.width * k / count;
        const std::uint64_t right = box.width * (k + 1) / count;
        // With more graphemes than pixels a slice could come out empty, so it is widened to one
        // pixel and neighbours may overlap. left stays below box.width because k is below count,
        // so the upper bound is at least 1.
        const std::uint64_t width = std::clamp<std::uint64_t>(right - left, 1, box.width - left);
        pieces.push_back({base + start, base + end, static_cast<std::uint32_t>(box.x + left), box.y,
                          static_cast<std::uint32_t>(width), box.height, line, group});
    }
    return true;
}

std::optional<std::vector<TextPiece>> build_text_pieces(const OcrResult& result, PieceMode mode) {
    // The line texts must join up to exactly the full text, or the byte offsets would not describe
    // it. The limit of 32,768 words also keeps word groups below kLineGroupOffset.
    if (result.text.empty() || result.text.size() > 1'048'576 ||
        result.text.find('\0') != std::string::npos || result.words.size() > 32'768 ||
        result.lines.empty() || result.lines.size() > 32'768 ||
        join_line_texts(result.lines) != result.text) {
        return std::nullopt;
    }
    // Keeps word indices in list order within each line, the order in which pieces_from_words
    // searches the text.
    std::vector<std::vector<std::size_t>> words_of_line(result.lines.size());
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        if (result.words[i].line_index >= result.lines.size()) return std::nullopt;
        words_of_line[result.words[i].line_index].push_back(i);
    }
    std::vector<TextPiece> pieces;
    std::uint64_t detail_items = 0;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const auto& line = result.lines[i];
        // Unset means the line could not be placed. A set but empty list means it was placed and
        // has nothing visible.
        std::optional<std::vector<TextPiece>> line_pieces;
        const auto homography = checked_quad_homography(line.quad);
        if (!line.reversed && line.text.size() <= 65'536 && box_usable(line.box) && homography) {
            if (is_horizontal(*homography)) {
                const DetailPieces detailed =
                    pieces_from_detail(result, i, words_of_line[i], detail_items);
                if (detailed.outcome == DetailOutcome::Placed) {
                    line_pieces = detailed.pieces;
                } else if (detailed.outcome == DetailOutcome::UseWords) {
                    line_pieces = pieces_from_words(result, i, words_of_line[i]);
                }
            } else if (grapheme_boundaries(line.text).size() - 1 <= 3 &&
                       line.box->height >= line.box->width) {
                // A line that does not run horizontally is still accepted when it has at most
                // three graphemes and its box is at least as tall as wide. The slices lie side by
                // side, each with the full box height.
                std::vector<TextPiece> split;
                if (split_box_over_graphemes(split, i, 0, line.text, *line.box,
                                             i + kLineGroupOffset))
                    line_pieces = split;
            }
        }
        if (!line_pieces) {
            // One unplaced line ends the strict run, since a table lacking its text would be
            // incomplete.
            if (mode == PieceMode::Strict) return std::nullopt;
            line_pieces.emplace();
            // Lenient mode drops a line without a usable box. A usable box whose text cannot be
            // split still fails the whole result.
            if (box_usable(line.box) &&
                !split_box_over_graphemes(*line_pieces, i, 0, line.text, *line.box,
                                          i + kLineGroupOffset)) {
                return std::nullopt;
            }
        }
        pieces.insert(pieces.end(), line_pieces->begin(), line_pieces->end());
        if (pieces.size() > kMaxPieces) return std::nullopt;
    }
    if (pieces.empty()) return std::nullopt;
    return pieces;
}

// Marks bands that look like gaps between double rulings and not like real rows or columns. A band
// is flagged when no piece centre lies in it, it is narrower than a quarter of the median occupied
// band, and it is no wider than the median piece height. With a typical width of 110 and a height
// of 24, an empty band of 20 is flagged (80 < 110) and one of 30 is not. Without an occupied band
// there is nothing to compare with, and the result is empty.
std::optional<std::vector<std::uint8_t>>
band_collapse_flags(const std::vector<std::uint32_t>& edges, std::uint32_t median_height,
                    const std::vector<std::uint32_t>& centres) {
    if (edges.size() < 2) return std::nullopt;
    const std::size_t bands = edges.size() - 1;
    std::vector<std::uint8_t> occupied(bands, 0);
    for (const auto c : centres) {
        for (std::size_t k = 0; k < bands; ++k) {
            if (edges[k] <= c && c < edges[k + 1]) occupied[k] = 1;
        }
    }
    std::vector<std::uint32_t> widths;
    for (std::size_t k = 0; k < bands; ++k) {
        if (occupied[k]) widths.push_back(edges[k + 1] - edges[k]);
    }
    if (widths.empty()) return std::nullopt;
    const std::uint64_t typical = median_of(widths);
    std::vector<std::uint8_t> flags(bands, 0);
    for (std::size_t k = 0; k < bands; ++k) {
        const std::uint64_t width = edges[k + 1] - edges[k];
        flags[k] = !occupied[k] && 4 * width < typical && width <= median_height;
    }
    return flags;
}

// Removes flagged bands by moving edges. An inner band shrinks to its middle: edges 0, 100, 110,
// 200 with the middle one flagged become 0, 105, 200. A flagged first or last band is cut off, so
// the grid's outer edge moves inwards.
std::optional<std::vector<std::uint32_t>>
collapse_flagged_bands(const std::vector<std::uint32_t>& edges,
                       const std::vector<std::uint8_t>& flags) {
    const std::size_t n = edges.size() - 1;
    if (edges.size() < 2 || flags.size() != n) return std::nullopt;
    std::vector<std::uint32_t> out{flags[0] ? edges[1] : edges[0]};
    if (!flags[0]) out.push_back(edges[1]);
    for (std::size_t k = 2; k <= n; ++k) {
        // Edge k closes band k - 1. When that band is flagged, the edge is not added, and the
        // previous one moves halfway towards it.
        if (!flags[k - 1]) {
            out.push_back(edges[k]);
        } else if (k < n) {
            out.back() = out.back() + (edges[k] - out.back()) / 2;
        }
    }
    if (out.size() < 2) return std::nullopt;
    // Edges must rise strictly, or a cell would have no width or height.
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i - 1] >= out[i]) return std::nullopt;
    }
    return out;
}

// Returns the grid unchanged whenever the collapse is not clearly possible, so callers need not
// handle a failure.
TableGrid collapse_empty_bands(const TableGrid& grid, const std::vector<TextPiece>& pieces) {
    if (pieces.empty()) return grid;
    std::vector<std::uint32_t> heights, xs, ys;
    for (const auto& p : pieces) {
        heights.push_back(p.height);
        xs.push_back(p.x + p.width / 2);
        ys.push_back(p.y + p.height / 2);
    }
    const std::uint32_t median = median_of(heights);
    const auto column_flags = band_collapse_flags(grid.column_edges, median, xs);
    const auto row_flags = band_collapse_flags(grid.row_edges, median, ys);
    if (!column_flags || !row_flags) return grid;
    const bool any =
        std::any_of(column_flags->begin(), column_flags->end(), [](auto f) { return f != 0; }) ||
        std::any_of(row_flags->begin(), row_flags->end(), [](auto f) { return f != 0; });
    if (!any) return grid;
    // The rebuilt grid has single cells alone, so a merge must not be lost. A cell spanning rows
    // is tolerated only in a column that is being collapsed, and one spanning columns only in such
    // a row.
    for (const auto& cell : grid.cells) {
        const bool multi_row = cell.row_span > 1, multi_column = cell.column_span > 1;
        if (multi_row && multi_column) return grid;
        if (multi_row && !(*column_flags)[cell.column]) return grid;
        if (multi_column && !(*row_flags)[cell.row]) return grid;
    }
    const auto columns = collapse_flagged_bands(grid.column_edges, *column_flags);
    const auto rows = collapse_flagged_bands(grid.row_edges, *row_flags);
    if (!columns || !rows) return grid;
    // The cells start without text, so the collapsed grid has to go through fill_cells_from_pieces
    // afterwards.
    TableGrid collapsed{*rows, *columns, {}, grid.score, grid.source};
    for (std::size_t r = 0; r + 1 < rows->size(); ++r) {
        for (std::size_t c = 0; c + 1 < columns->size(); ++c) {
            collapsed.cells.push_back({"", r, c, 1, 1, (*columns)[c], (*rows)[r],
                                       (*columns)[c + 1] - (*columns)[c],
                                       (*rows)[r + 1] - (*rows)[r], grid.score});
        }
    }
    return validate_table_grid(collapsed) ? collapsed : grid;
}

// Assigns each piece to one cell and then joins the pieces of each cell into its text. The pieces
// must come from the same result, because their line numbers and offsets are used on its lines.
// One piece that fits nowhere fails the whole grid, so no text is dropped silently.
std::optional<TableGrid> fill_cells_from_pieces(const OcrResult& result,
                                                const std::vector<TextPiece>& pieces,
                                                const TableGrid& grid) {
    if (!validate_table_grid(grid)) return std::nullopt;
    const std::size_t rows = grid.row_edges.size() - 1;
    // Lists a cell under each row it spans, so a piece needs to look only at the cells of its own
    // row, merged ones included.
    std::vector<std::vector<std::size_t>> cells_of_row(rows);
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        for (std::uint64_t r = grid.cells[i].row; r < grid.cells[i].row + grid.cells[i].row_span;
             ++r) {
            cells_of_row[r].push_back(i);
        }
    }
    std::vector<std::vector<std::size_t>> assigned(grid.cells.size());
    // Holds the cell last chosen for each line and group, so that the graphemes of a word tend to
    // stay together.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> memory;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const auto& piece = pieces[p];
        const std::uint32_t cy = piece.y + piece.height / 2, cx = piece.x + piece.width / 2;
        if (cy < grid.row_edges.front() || cy > grid.row_edges.back() ||
            cx < grid.column_edges.front() || cx > grid.column_edges.back()) {
            return std::nullopt;
        }
        const std::size_t row = band_of(grid.row_edges, cy),
                          column = band_of(grid.column_edges, cx);
        struct Candidate {
            std::size_t cell;
            std::uint64_t area;
            bool column_match;
        };
        std::vector<Candidate> candidates;
        for (const std::size_t index : cells_of_row[row]) {
            const auto& cell = grid.cells[index];
            // Signed 64-bit arithmetic, so boxes that do not meet give a negative overlap and not
            // a huge unsigned one.
            const std::int64_t w = std::min<std::int64_t>(std::int64_t{cell.x} + cell.width,
                                                          std::int64_t{piece.x} + piece.width) -
                                   std::max(cell.x, piece.x);
            const std::int64_t h = std::min<std::int64_t>(std::int64_t{cell.y} + cell.height,
                                                          std::int64_t{piece.y} + piece.height) -
                                   std::max(cell.y, piece.y);
            if (w <= 0 || h <= 0) continue;
            candidates.push_back(
                {index, static_cast<std::uint64_t>(w * h),
                 column >= cell.column && column < cell.column + cell.column_span});
        }
        if (candidates.empty()) return std::nullopt;
        // Largest overlap first; on equal areas the cell covering the piece's centre column wins,
        // and after that the order of the cells.
        std::stable_sort(
            candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
                return a.area > b.area || (a.area == b.area && a.column_match && !b.column_match);
            });
        std::size_t chosen = candidates.front().cell;
        const auto key = std::pair{piece.line, piece.group};
        if (const auto remembered = memory.find(key); remembered != memory.end()) {
            for (const auto& c : candidates) {
                // Stays with the group's previous cell when its overlap is at least 90% of the
                // best. Against a best area of 100, an overlap of 92 keeps the word in place and
                // 89 lets it move to the new cell.
                if (c.cell == remembered->second && c.area * 10 >= candidates.front().area * 9)
                    chosen = c.cell;
            }
        }
        memory[key] = chosen;
        assigned[chosen].push_back(p);
    }
    TableGrid out = grid;
    for (std::size_t c = 0; c < out.cells.size(); ++c) {
        auto& members = assigned[c];
        if (members.empty()) continue;
        const auto line_top = [&](std::size_t p) {
            const auto& box = result.lines[pieces[p].line].box;
            return box ? box->y : pieces[p].y;
        };
        // Orders lines by the top of their box, then by index, and pieces within a line by text
        // position. Pieces of one line share the same top, so slightly uneven grapheme boxes
        // cannot shuffle its text.
        std::stable_sort(members.begin(), members.end(), [&](std::size_t a, std::size_t b) {
            const auto ta = line_top(a), tb = line_top(b);
            if (ta != tb) return ta < tb;
            if (pieces[a].line != pieces[b].line) return pieces[a].line < pieces[b].line;
            return pieces[a].start < pieces[b].start;
        });
        std::string text;
        for (std::size_t i = 0; i < members.size(); ++i) {
            const auto& piece = pieces[members[i]];
            const std::string& line_text = result.lines[piece.line].text;
            if (piece.end > line_text.size() || piece.start > piece.end) return std::nullopt;
            const bool same_line = i > 0 && pieces[members[i - 1]].line == piece.line;
            // Text from different lines is separated by a line break, while pieces of one line are
            // joined directly.
            if (!same_line && !text.empty()) text += '\n';
            if (same_line) {
                const auto previous_end = pieces[members[i - 1]].end;
                // Two pieces of a line covering the same bytes would copy text twice, so the grid
                // fails.
                if (piece.start < previous_end) return std::nullopt;
                const std::string_view between(line_text.data() + previous_end,
                                               piece.start - previous_end);
                // Restores the white space that got no piece. If other text lies in between, it
                // went to another cell and nothing is inserted here.
                if (!between.empty() && is_white_space(between)) text += between;
            }
            text.append(line_text, piece.start, piece.end - piece.start);
        }
        if (text.size() > 65'536) return std::nullopt;
        out.cells[c].text = std::move(text);
    }
    // The cell texts were not there at the first validation, so the finished grid is checked
    // again.
    if (!validate_table_grid(out)) return std::nullopt;
    return out;
}

// Finds rows by grouping segments of similar height on the page, and columns by looking for
// vertical gaps that enough rows share. Strict mode wants at least three rows, two columns, merged
// cells in the first row alone and a well filled grid; lenient mode accepts a single row or
// column.
std::optional<TableGrid> build_alignment_grid(const std::vector<TextPiece>& pieces,
                                              PieceMode mode) {
    const bool strict = mode == PieceMode::Strict;
    auto segments = build_segments(pieces);
    if (segments.empty()) return std::nullopt;
    std::stable_sort(segments.begin(), segments.end(), [](const Segment& a, const Segment& b) {
        return a.centre() < b.centre() || (a.centre() == b.centre() && a.x0 < b.x0);
    });
    std::vector<std::uint32_t> heights;
    for (const auto& s : segments)
        heights.push_back(s.y1 - s.y0);
    const std::uint32_t h = median_of(heights);
    // Gaps up to four fifths of the median segment height count as word spacing, with a floor of 8
    // pixels. A height of 20 gives 16.
    const std::uint32_t join_gap = std::max<std::uint32_t>(8, 4 * h / 5);
    std::vector<Cluster> clusters;
    for (const auto& s : segments) {
        if (!clusters.empty()) {
            auto& last = clusters.back();
            // Segments arrive sorted by centre, so comparing with the last cluster is enough. The
            // reach is three fifths of the larger of the median and the segment's own height, 12
            // pixels for a height of 20.
            const std::uint32_t reach = 3 * std::max(h, s.y1 - s.y0) / 5;
            const std::int64_t distance =
                std::abs(static_cast<std::int64_t>(s.centre()) - last.centre());
            if (distance <= reach) {
                last.lo = std::min(last.lo, s.y0);
                last.hi = std::max(last.hi, s.y1);
                last.segments.push_back(s);
                continue;
            }
        }
        clusters.push_back({s.y0, s.y1, {s}});
    }
    if (clusters.size() > 256 || clusters.size() < (strict ? 3u : 1u)) return std::nullopt;
    std::uint32_t left = UINT32_MAX, right = 0;
    // Counts at each x how many rows have a gap there: plus one where a gap starts, minus one
    // where it ends. The map's order by x makes the sweep below possible. The margins outside a
    // row's first and last interval do not count.
    std::map<std::uint32_t, std::int64_t> coverage;
    for (auto& cluster : clusters) {
        std::stable_sort(cluster.segments.begin(), cluster.segments.end(),
                         [](const Segment& a, const Segment& b) { return a.x0 < b.x0; });
        for (const auto& s : cluster.segments) {
            left = std::min(left, s.x0);
            right = std::max(right, s.x1);
        }
        const auto intervals = merge_intervals(cluster.segments, join_gap);
        for (std::size_t i = 1; i < intervals.size(); ++i) {
            coverage[intervals[i - 1].x1] += 1;
            coverage[intervals[i].x0] -= 1;
        }
    }
    const std::int64_t v = static_cast<std::int64_t>(clusters.size());
    // The number of rows that must share a gap: three fifths rounded up in strict mode, two fifths
    // in lenient mode, and at least two. Ten rows need 6 or 4. The outer minimum lets a single
    // lenient row support its own gaps.
    const std::int64_t support =
        strict ? std::max<std::int64_t>(2, (3 * v + 4) / 5)
               : std::min<std::int64_t>(v, std::max<std::int64_t>(2, (2 * v + 4) / 5));
    std::vector<std::uint32_t> separators;
    std::int64_t sum = 0;
    std::optional<std::uint32_t> opened;
    for (const auto& [x, delta] : coverage) {
        sum += delta;
        if (!opened && sum >= support) {
            opened = x;
        } else if (opened && sum < support) {
            // The separator goes in the middle of the shared gap if that is at least join_gap
            // wide. A gap shared from 100 to 130 gives 115. Since the sum ends at zero and support
            // is at least one, no gap stays open after the loop.
            if (x - *opened >= join_gap) separators.push_back(*opened + (x - *opened) / 2);
            opened.reset();
        }
    }
    if (separators.size() >= 128 || (strict && separators.empty())) return std::nullopt;
    std::vector<std::uint32_t> column_edges{left};
    column_edges.insert(column_edges.end(), separators.begin(), separators.end());
    column_edges.push_back(right);
    std::vector<Band> bands;
    for (const auto& cluster : clusters)
        bands.push_back({cluster.lo, cluster.hi});
    const auto row_edges = edges_from_bands(bands);
    if (!row_edges) return std::nullopt;
    TableGrid grid{*row_edges, column_edges, {}, 0.75f, TableSource::Alignment};
    const std::size_t rows = row_edges->size() - 1, columns = column_edges.size() - 1;
    // Maps the row and first column of a merged cell to the number of columns it covers.
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> spans;
    for (const auto& cluster : clusters) {
        for (const auto& s : cluster.segments) {
            // x1 lies one past the segment, so the last covered pixel is used. A segment ending
            // exactly on a separator would otherwise seem to reach into the next column.
            const std::uint32_t last_x = s.x1 == 0 ? 0 : s.x1 - 1;
            if (s.centre() < row_edges->front() || s.centre() > row_edges->back() ||
                s.x0 < column_edges.front() || last_x > column_edges.back()) {
                return std::nullopt;
            }
            const std::size_t row = band_of(*row_edges, s.centre());
            const std::size_t first = band_of(column_edges, s.x0),
                              last = band_of(column_edges, last_x);
            if (last <= first) continue;
            // In strict mode a segment across columns is accepted only in the first row, as a
            // heading; further down it suggests that the columns are not real.
            if (strict && row != 0) return std::nullopt;
            const std::size_t span = last - first + 1;
            // Two merged cells that start in different columns of a row but overlap, such as
            // columns 0 to 1 and 1 to 2, cannot both exist in the grid.
            for (const auto& [key, other] : spans) {
                if (key.first == row && key.second != first && key.second < first + span &&
                    first < key.second + other) {
                    return std::nullopt;
                }
            }
            spans[{row, first}] = span;
        }
    }
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns;) {
            const auto found = spans.find({r, c});
            const std::size_t span = found == spans.end() ? 1 : found->second;
            const auto rect = cell_rect_from_edges(grid, r, c, 1, span);
            if (!rect) return std::nullopt;
            grid.cells.push_back(
                {"", r, c, 1, span, rect->x, rect->y, rect->width, rect->height, 0.75f});
            // Steps over the columns covered by a merged cell, so that no second cell is made on
            // top of it.
            c += span;
        }
    }
    if (strict) {
        std::vector<std::uint8_t> occupied(rows * columns, 0);
        for (const auto& p : pieces) {
            const std::uint32_t cx = p.x + p.width / 2, cy = p.y + p.height / 2;
            if (cx < column_edges.front() || cx > column_edges.back() || cy < row_edges->front() ||
                cy > row_edges->back()) {
                continue;
            }
            occupied[band_of(*row_edges, cy) * columns + band_of(column_edges, cx)] = 1;
        }
        const auto count =
            static_cast<std::size_t>(std::count(occupied.begin(), occupied.end(), 1));
        // At least three fifths of the row and column positions must hold a piece centre. A grid
        // of 4 by 3 needs 8 of 12, since 7 * 5 = 35 is below 36. A merged cell counts by the
        // positions its pieces fall in, not as one.
        if (count * 5 < rows * columns * 3) return std::nullopt;
    }
    if (!validate_table_grid(grid)) return std::nullopt;
    return grid;
}

// Prefers the ruled grid, but a ruled grid that cannot take all pieces is not final: the alignment
// of the text is tried next.
std::optional<TableGrid> build_text_table_candidate(const OcrResult& result,
                                                    const RulingLineSet* lines) {
    const auto pieces = build_text_pieces(result, PieceMode::Strict);
    if (!pieces) return std::nullopt;
    if (lines && lines->grid) {
        if (auto grid = fill_cells_from_pieces(result, *pieces,
                                               collapse_empty_bands(*lines->grid, *pieces)))
            return grid;
    }
    return filled(result, *pieces, build_alignment_grid(*pieces, PieceMode::Strict));
}

std::optional<TableGrid> lenient_table_fallback(const OcrResult& result,
                                                const RulingLineSet* lines) {
    const auto pieces = build_text_pieces(result, PieceMode::Lenient);
    if (!pieces) return std::nullopt;
    if (lines && lines->grid) {
        const auto& grid = *lines->grid;
        std::vector<TextPiece> inside;
        for (const auto& p : *pieces) {
            // Pieces centred outside the ruled grid are left out here, because a single one of
            // them would make fill_cells_from_pieces fail. Text beside the table is thus lost from
            // the result, unlike in the strict way.
            const std::uint32_t cx = p.x + p.width / 2, cy = p.y + p.height / 2;
            if (cx >= grid.column_edges.front() && cx <= grid.column_edges.back() &&
                cy >= grid.row_edges.front() && cy <= grid.row_edges.back()) {
                inside.push_back(p);
            }
        }
        // Once any piece lies inside the ruled grid, its outcome is final, even a failure.
        // Alignment is tried only when there is no ruled grid or it holds no text.
        if (!inside.empty())
            return fill_cells_from_pieces(result, inside, collapse_empty_bands(grid, inside));
    }
    return filled(result, *pieces, build_alignment_grid(*pieces, PieceMode::Lenient));
}

} // namespace brivanta::ocr
