/*
 * Places recognised text in a table grid at the precision of single graphemes. build_text_pieces
 * turns lines into small boxes, taking positions from the recognition detail when it can, then
 * from the words, and otherwise, where allowed, by spreading the text over the line box.
 * collapse_empty_bands removes narrow bands without text; it has to run before filling, because
 * the cells it rebuilds are empty. fill_cells_from_pieces assigns pieces to cells by overlap and
 * reassembles each cell's text from the byte offsets the pieces carry. Those offsets point into
 * the result's lines, so both steps need the same OcrResult.
 */
#include "ocr/table/layout.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/utf8.hpp"
#include "ocr/graphemes.hpp"
#include "ocr/quad_homography.hpp"
#include "ocr/recognition_graphemes.hpp"

namespace brivanta::ocr {

namespace {

constexpr std::uint32_t kMaxCoordinate = 1'000'000;
constexpr std::size_t kMaxPieces = 32'768;
// Groups made from a word use the word index, which build_text_pieces keeps below 32,768. Adding
// this offset to a line index therefore gives a group that no word can share.
constexpr std::uint64_t kLineGroupOffset = 32'768;

// The sums are widened to 64 bits because position plus size could wrap in 32 bits and pass the
// limit.
bool box_usable(const std::optional<OcrBox>& box) {
    return box && box->width > 0 && box->height > 0 &&
           std::uint64_t{box->x} + box->width <= kMaxCoordinate &&
           std::uint64_t{box->y} + box->height <= kMaxCoordinate;
}

// The homography of a line quad with every coordinate inside 0..1,000,000.
std::optional<QuadHomography> checked_quad_homography(const std::optional<OcrQuad>& quad) {
    if (!quad) return std::nullopt;
    for (const auto& p : *quad) {
        // The condition is written as a negated range test so that a NaN coordinate is rejected
        // too.
        if (!(p.x >= 0 && p.x <= kMaxCoordinate && p.y >= 0 && p.y <= kMaxCoordinate))
            return std::nullopt;
    }
    return quad_homography_from_points(*quad);
}

// Compares the midpoints of the quad's left and right sides. The line must run left to right and
// may drift vertically by at most 12 percent of its run, so one spanning 200 pixels may rise or
// fall by about 24.
bool is_horizontal(const QuadHomography& homography) {
    const OcrPoint start = apply_homography(homography, 0, 0.5);
    const OcrPoint end = apply_homography(homography, 1, 0.5);
    return end.x > start.x && std::abs(end.y - start.y) <= 0.12f * (end.x - start.x);
}

// Placed means the pieces are ready, and UseWords sends the line on to pieces_from_words. Fallback
// skips the words as well: the line is then spread over its box or, in strict mode, fails the
// build.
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
    // The count runs on through all lines of one build, so the limit applies to the whole result
    // and not to a single line.
    items += line.detail->chars.size();
    if (items > kMaxPieces) return {DetailOutcome::Fallback, {}};
    std::vector<const OcrWord*> words;
    for (const std::size_t index : word_indices)
        words.push_back(&result.words[index]);
    const auto positions = reuse_line_grapheme_geometry(*line.detail, line_index, line, words);
    if (!positions) return {DetailOutcome::UseWords, {}};
    // The positions are fractions along the line, so they need a quad to become pixels; the
    // display quad takes precedence when there is one.
    const auto homography =
        checked_quad_homography(line.detail->display_quad.value_or(line.detail->quad));
    if (!homography) return {DetailOutcome::Fallback, {}};
    DetailPieces placed{DetailOutcome::Placed, {}};
    for (const auto& position : *positions) {
        // Offsets that are empty or run past the line text would make the substr below and the
        // later text assembly wrong, so the whole line is given up.
        if (position.start >= position.end || position.end > line.text.size())
            return {DetailOutcome::Fallback, {}};
        // White space gets no piece; fill_cells_from_pieces restores it from the line text between
        // two neighbouring pieces.
        if (is_white_space(
                std::string_view(line.text).substr(position.start, position.end - position.start)))
            continue;
        // A tilted line maps a grapheme to a slanted quadrilateral, so all four corners are
        // projected and their upright bounding box is used.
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
        // Negative or oversized corners must be turned away before the conversion below, because
        // casting a negative floating-point value to an unsigned type is undefined.
        if (!(max_x <= kMaxCoordinate && max_y <= kMaxCoordinate && min_x >= 0 && min_y >= 0)) {
            return {DetailOutcome::Fallback, {}};
        }
        // Rounding outwards keeps the whole glyph inside: a span from 10.2 to 19.7 becomes 10 to
        // 20.
        const auto x0 = static_cast<std::uint32_t>(std::floor(min_x)),
                   y0 = static_cast<std::uint32_t>(std::floor(min_y));
        const auto x1 = static_cast<std::uint32_t>(std::ceil(max_x)),
                   y1 = static_cast<std::uint32_t>(std::ceil(max_y));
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
    // Without words the whole text is spread evenly over the line box. The box is dereferenced
    // unchecked, so the caller must have tested it with box_usable.
    if (word_indices.empty()) {
        if (!split_box_over_graphemes(pieces, line_index, 0, line.text, *line.box,
                                      line_index + kLineGroupOffset)) {
            return std::nullopt;
        }
        return pieces;
    }
    // Marks how far the line text has been matched. For the line "Total 12" with the words "Total"
    // and "12", it goes from 0 to 5 and then to 8, the end of the text.
    std::size_t offset = 0;
    for (const std::size_t index : word_indices) {
        const auto& word = result.words[index];
        // An even split along the upright box is only right for a word whose quad agrees with that
        // box and whose text runs forwards.
        if (word.reversed || !box_usable(word.box) || !word.quad ||
            !quad_homography_within_rect(*word.quad, word.box)) {
            return std::nullopt;
        }
        // Searching from the offset makes a repeated word match its next occurrence instead of the
        // first one again.
        const auto found = line.text.find(word.text, offset);
        if (found == std::string::npos || word.text.empty()) return std::nullopt;
        // Text skipped between two words may only be white space; other characters would belong to
        // no piece and would be lost from the table.
        if (found > offset &&
            !is_white_space(std::string_view(line.text).substr(offset, found - offset))) {
            return std::nullopt;
        }
        if (!split_box_over_graphemes(pieces, line_index, found, word.text, word.box, index))
            return std::nullopt;
        offset = found + word.text.size();
    }
    // The same holds for the text after the last word.
    if (offset < line.text.size() && !is_white_space(std::string_view(line.text).substr(offset)))
        return std::nullopt;
    return pieces;
}

} // namespace

// Cuts the box into equal shares, one per grapheme, and appends a piece for each that is not white
// space. The base is added to the offsets so that they refer to the line text even when only one
// word is split. When it returns false, nothing has been appended.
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
        // Multiplying before dividing spreads the rounding, so the shares meet without gaps. A
        // width of 10 over 3 graphemes gives 0 to 3, 3 to 6 and 6 to 10.
        const std::uint64_t left = box.width * k / count;
        const std::uint64_t right = box.width * (k + 1) / count;
        // When there are more graphemes than pixels a share can be zero wide, so it is widened to
        // one pixel. The left side stays below the box width because k is below count, hence the
        // upper bound is at least 1.
        const std::uint64_t width = std::clamp<std::uint64_t>(right - left, 1, box.width - left);
        pieces.push_back({base + start, base + end, static_cast<std::uint32_t>(box.x + left), box.y,
                          static_cast<std::uint32_t>(width), box.height, line, group});
    }
    return true;
}

std::optional<std::vector<TextPiece>> build_text_pieces(const OcrResult& result, PieceMode mode) {
    // Besides the size limits, the line texts must join up to exactly the full text, so that
    // pieces cut from the lines stand for the text the user sees.
    if (result.text.empty() || result.text.size() > 1'048'576 ||
        result.text.find('\0') != std::string::npos || result.words.size() > 32'768 ||
        result.lines.empty() || result.lines.size() > 32'768 ||
        join_line_texts(result.lines) != result.text) {
        return std::nullopt;
    }
    std::vector<std::vector<std::size_t>> words_of_line(result.lines.size());
    for (std::size_t i = 0; i < result.words.size(); ++i) {
        // A word pointing to a line that does not exist fails the build, as it would index past
        // the end of the list.
        if (result.words[i].line_index >= result.lines.size()) return std::nullopt;
        words_of_line[result.words[i].line_index].push_back(i);
    }
    std::vector<TextPiece> pieces;
    std::uint64_t detail_items = 0;
    for (std::size_t i = 0; i < result.lines.size(); ++i) {
        const auto& line = result.lines[i];
        std::optional<std::vector<TextPiece>> line_pieces;
        const auto homography = checked_quad_homography(line.quad);
        // Only a forward line with a usable box and quad is placed precisely. The tests here are
        // also what allows the helpers below to dereference the box.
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
                std::vector<TextPiece> split;
                if (split_box_over_graphemes(split, i, 0, line.text, *line.box,
                                             i + kLineGroupOffset))
                    line_pieces = split;
            }
        }
        // A line read upside down in an upright region is almost always a short crop whose
        // orientation was misjudged: its text is doubtful, but it still lies where its box is, so
        // it is spread over the box as the lenient mode does instead of failing the strict build.
        const bool spread_over_box = mode == PieceMode::Lenient || line.reversed;
        if (!line_pieces) {
            if (!spread_over_box) return std::nullopt;
            line_pieces.emplace();
            // A line without a usable box adds no pieces and the build goes on, whereas a usable
            // box that cannot be split fails the whole build.
            if (box_usable(line.box) &&
                !split_box_over_graphemes(*line_pieces, i, 0, line.text, *line.box,
                                          i + kLineGroupOffset)) {
                return std::nullopt;
            }
        }
        pieces.insert(pieces.end(), line_pieces->begin(), line_pieces->end());
        if (pieces.size() > kMaxPieces) return std::nullopt;
    }
    // A result made only of white space leaves no pieces and so gives nothing.
    if (pieces.empty()) return std::nullopt;
    return pieces;
}

// Flags bands that hold no centre, are narrower than a quarter of the typical occupied band and
// are no wider than the median text height. If the occupied bands are 90 and 100 wide, the typical
// width is 100, so an empty band of 10 is flagged when the text is at least 10 high.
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
    // With no occupied band there is no typical width to compare against, so no flags are given.
    if (widths.empty()) return std::nullopt;
    const std::uint64_t typical = median_of(widths);
    std::vector<std::uint8_t> flags(bands, 0);
    for (std::size_t k = 0; k < bands; ++k) {
        const std::uint64_t width = edges[k + 1] - edges[k];
        flags[k] = !occupied[k] && 4 * width < typical && width <= median_height;
    }
    return flags;
}

// Removes the flagged bands from the edge list. An inner one is shared between its neighbours: the
// edges 0, 100, 110, 200 with the middle band flagged become 0, 105, 200. A flagged first or last
// band is cut off instead, so 0, 100, 110 with the last one flagged becomes 0, 100 and the table
// shrinks.
std::optional<std::vector<std::uint32_t>>
collapse_flagged_bands(const std::vector<std::uint32_t>& edges,
                       const std::vector<std::uint8_t>& flags) {
    const std::size_t n = edges.size() - 1;
    if (edges.size() < 2 || flags.size() != n) return std::nullopt;
    std::vector<std::uint32_t> out{flags[0] ? edges[1] : edges[0]};
    if (!flags[0]) out.push_back(edges[1]);
    for (std::size_t k = 2; k <= n; ++k) {
        if (!flags[k - 1]) {
            out.push_back(edges[k]);
        } else if (k < n) {
            // The edge already written moves halfway towards the end of the flagged band, so a run
            // of flagged bands still leaves a single edge.
            out.back() = out.back() + (edges[k] - out.back()) / 2;
        }
    }
    if (out.size() < 2) return std::nullopt;
    for (std::size_t i = 1; i < out.size(); ++i) {
        if (out[i - 1] >= out[i]) return std::nullopt;
    }
    return out;
}

// Returns the grid unchanged whenever collapsing is not possible or not needed, so callers need no
// separate failure path.
TableGrid collapse_empty_bands(const TableGrid& grid, const std::vector<TextPiece>& pieces) {
    if (pieces.empty()) return grid;
    std::vector<std::uint32_t> heights, xs, ys;
    for (const auto& p : pieces) {
        heights.push_back(p.height);
        // Occupancy is judged by the piece centres, the same points that fill_cells_from_pieces
        // uses to find a band.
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
    // The rebuilt grid has only single-slot cells, so a merge must not be lost by accident. One
    // spanning rows is acceptable only in a column that is about to vanish, and one spanning
    // columns only in such a row; a cell merged both ways stops the collapse.
    for (const auto& cell : grid.cells) {
        const bool multi_row = cell.row_span > 1, multi_column = cell.column_span > 1;
        if (multi_row && multi_column) return grid;
        if (multi_row && !(*column_flags)[cell.column]) return grid;
        if (multi_column && !(*row_flags)[cell.row]) return grid;
    }
    const auto columns = collapse_flagged_bands(grid.column_edges, *column_flags);
    const auto rows = collapse_flagged_bands(grid.row_edges, *row_flags);
    if (!columns || !rows) return grid;
    TableGrid collapsed{*rows, *columns, {}, grid.score, grid.source};
    for (std::size_t r = 0; r + 1 < rows->size(); ++r) {
        for (std::size_t c = 0; c + 1 < columns->size(); ++c) {
            collapsed.cells.push_back({"", r, c, 1, 1, (*columns)[c], (*rows)[r],
                                       (*columns)[c + 1] - (*columns)[c],
                                       (*rows)[r + 1] - (*rows)[r], grid.score});
        }
    }
    // If the rebuilt grid breaks a rule of validate_table_grid, the original is kept.
    return validate_table_grid(collapsed) ? collapsed : grid;
}

// Works in two passes: it first gives each piece to one cell, then sorts the pieces of each cell
// and joins their text. One piece that cannot be placed fails the whole fill, so text is not
// dropped silently.
std::optional<TableGrid> fill_cells_from_pieces(const OcrResult& result,
                                                const std::vector<TextPiece>& pieces,
                                                const TableGrid& grid) {
    if (!validate_table_grid(grid)) return std::nullopt;
    const std::size_t rows = grid.row_edges.size() - 1;
    // A merged cell is listed under each row it spans, so a piece in its lower rows can still find
    // it.
    std::vector<std::vector<std::size_t>> cells_of_row(rows);
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        for (std::uint64_t r = grid.cells[i].row; r < grid.cells[i].row + grid.cells[i].row_span;
             ++r) {
            cells_of_row[r].push_back(i);
        }
    }
    std::vector<std::vector<std::size_t>> assigned(grid.cells.size());
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> memory;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const auto& piece = pieces[p];
        const std::uint32_t cy = piece.y + piece.height / 2, cx = piece.x + piece.width / 2;
        // Centres exactly on the outer edges are accepted, and band_of then puts them in the first
        // or last band.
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
            // Signed arithmetic lets the overlap go negative for rectangles that do not meet,
            // which the next test discards.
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
        // The largest overlap comes first. On a tie, a cell containing the centre's column wins,
        // and otherwise the stable sort keeps the order of the cells.
        std::stable_sort(
            candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
                return a.area > b.area || (a.area == b.area && a.column_match && !b.column_match);
            });
        std::size_t chosen = candidates.front().cell;
        const auto key = std::pair{piece.line, piece.group};
        // Pieces of one word, or of one line when no word is known, tend to stay together. The
        // cell chosen last is kept if its overlap is at least nine tenths of the best: against
        // 100, an overlap of 90 stays and 89 moves.
        if (const auto remembered = memory.find(key); remembered != memory.end()) {
            for (const auto& c : candidates) {
                if (c.cell == remembered->second && c.area * 10 >= candidates.front().area * 9)
                    chosen = c.cell;
            }
        }
        // The memory follows the latest choice, so a group that has clearly crossed a border
        // continues in the new cell.
        memory[key] = chosen;
        assigned[chosen].push_back(p);
    }
    TableGrid out = grid;
    for (std::size_t c = 0; c < out.cells.size(); ++c) {
        auto& members = assigned[c];
        if (members.empty()) continue;
        // Uses the top of the whole line where it is known, so pieces of one line get the same key
        // even if a slight tilt gives them different heights.
        const auto line_top = [&](std::size_t p) {
            const auto& box = result.lines[pieces[p].line].box;
            return box ? box->y : pieces[p].y;
        };
        // Orders by line top, then line index, then text offset. The joining below depends on the
        // pieces of a line being adjacent and in text order.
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
            // Cutting inside a multi-byte character would produce invalid UTF-8, so both ends must
            // lie on character boundaries.
            if (piece.end > line_text.size() || piece.start > piece.end ||
                !core::is_utf8_boundary(line_text, piece.start) ||
                !core::is_utf8_boundary(line_text, piece.end)) {
                return std::nullopt;
            }
            const bool same_line = i > 0 && pieces[members[i - 1]].line == piece.line;
            if (!same_line && !text.empty()) text += '\n';
            if (same_line) {
                const auto previous_end = pieces[members[i - 1]].end;
                // Overlapping pieces would repeat text and make the length computed below wrap
                // around.
                if (piece.start < previous_end) return std::nullopt;
                const std::string_view between(line_text.data() + previous_end,
                                               piece.start - previous_end);
                // White space never became a piece, so it is taken back from the line here, but
                // only when the gap holds nothing else.
                if (!between.empty() && is_white_space(between)) text += between;
            }
            text.append(line_text, piece.start, piece.end - piece.start);
        }
        // This is the per-cell limit of validate_table_grid; the call at the end also checks the
        // total over all cells.
        if (text.size() > 65'536) return std::nullopt;
        out.cells[c].text = std::move(text);
    }
    if (!validate_table_grid(out)) return std::nullopt;
    return out;
}

// Expects a filled grid with two columns and at least three rows, none of its cells merged. Each
// label in the first column must be a single line of 1 to 12 graphemes, so an empty label fails,
// while the values in the second column may be anything.
bool is_label_value_grid(const TableGrid& grid) {
    if (grid.column_edges.size() != 3 || grid.row_edges.size() < 4) return false;
    return std::all_of(grid.cells.begin(), grid.cells.end(), [](const TableCell& cell) {
        if (cell.row_span != 1 || cell.column_span != 1) return false;
        if (cell.column != 0) return true;
        const std::size_t graphemes = grapheme_boundaries(cell.text).size() - 1;
        return cell.text.find('\n') == std::string::npos && graphemes >= 1 && graphemes <= 12;
    });
}

} // namespace brivanta::ocr
