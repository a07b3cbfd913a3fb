/*
 * Chooses a table grid for an OCR result by trying several builders from the strongest evidence to
 * the weakest. The strict entry point prefers a ruled grid, then a label form with wrapped values,
 * then rows made of whole lines or of lines cut at wide word gaps, and falls back on the alignment
 * grid. The lenient one uses only the ruled grid and alignment. Grids made from text rows must
 * account for the full text in order, so no character other than separating spaces and line breaks
 * is lost.
 */
#include "ocr/table/candidates.hpp"

#include <algorithm>
#include <cmath>

#include "ocr/graphemes.hpp"
#include "ocr/table/alignment.hpp"
#include "ocr/table/layout.hpp"
#include "core/utf8.hpp"

namespace brivanta::ocr {

namespace {

// Limits both the lines gathered into one row and the cells cut from one line.
constexpr std::size_t kMaxRowLines = 16;
constexpr std::size_t kMaxRows = 256;
constexpr float kTextGridScore = 0.8f;

// Passes a missing grid through, so a builder's result can be handed over without a check first.
std::optional<TableGrid> filled(const OcrResult& result, const std::vector<TextPiece>& pieces,
                                const std::optional<TableGrid>& grid) {
    if (!grid) return std::nullopt;
    return fill_cells_from_pieces(result, pieces, *grid);
}

// Whether boxes sit in one text band: centres close and most of the smallest height shared.
bool one_band(const std::vector<TableTextLine>& records, const OcrBox& added) {
    double smallest = added.height, centre_low = added.y + added.height / 2.0,
           centre_high = centre_low, top = added.y,
           bottom = static_cast<double>(added.y) + added.height;
    for (const auto& record : records) {
        const OcrBox& box = record.box;
        const double centre = box.y + box.height / 2.0;
        smallest = std::min<double>(smallest, box.height);
        centre_low = std::min(centre_low, centre);
        centre_high = std::max(centre_high, centre);
        top = std::max<double>(top, box.y);
        bottom = std::min(bottom, static_cast<double>(box.y) + box.height);
    }
    return centre_high - centre_low <= 0.2 * smallest && bottom - top >= 0.8 * smallest;
}

// Lines grouped into rows in reading order; nothing past 16 lines a row or 256 rows.
std::optional<TableTextRows> rows_of_lines(const std::vector<TableTextLine>& lines) {
    // Only the newest row is tried, so lines of one row must follow each other in the input. The
    // cells stay in that order; build_text_grid sorts them by position later.
    TableTextRows rows;
    for (const auto& line : lines) {
        if (!rows.empty() && one_band(rows.back(), line.box)) {
            if (rows.back().size() == kMaxRowLines) return std::nullopt;
            rows.back().push_back(line);
        } else {
            if (rows.size() == kMaxRows) return std::nullopt;
            rows.push_back({line});
        }
    }
    return rows;
}

bool same_count_rows(const TableTextRows& rows, std::size_t min_rows) {
    return rows.size() >= min_rows && std::all_of(rows.begin(), rows.end(), [&](const auto& row) {
               return row.size() == rows.front().size();
           });
}

// Verdict on the space between two words: same cell, a new cell, or too unclear to split the line
// at all.
enum class Gap { Same, Cut, Abandon };

// For a height of 20 and no tolerance, a gap of 15 keeps the words together and 40 cuts. A gap of
// 30 lies between the limits and abandons the line, as does an overlap of more than 1.
Gap judge(double gap, double height, double tolerance) {
    if (gap < -1 - tolerance) return Gap::Abandon;
    if (gap <= height + tolerance) return Gap::Same;
    if (gap + tolerance >= 2 * height) return Gap::Cut;
    return Gap::Abandon;
}

// Empty text does not count, so two cells always have at least one real space between them.
bool spaces_only(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

// One line cut into cells at word gaps of at least two word heights; nothing when a gap is
// ambiguous, the line does not split, or a cell is not a clean short text in the line's band.
std::optional<std::vector<TableTextLine>> split_line(const OcrResult& result,
                                                     const TableTextLine& line) {
    // The first homography serves only to find the reading direction; the second is built for that
    // direction, and all spans are measured with it.
    const auto plain = quad_homography_from_points(line.quad);
    if (!plain) return std::nullopt;
    const ReadingDirection direction = quad_reading_direction(*plain);
    const auto homography = upright_quad_homography(line.quad, direction);
    if (!homography) return std::nullopt;
    std::vector<LineSpan> spans;
    for (const auto& word : line.words) {
        const auto span = quad_span_along_line(*homography, word.quad);
        if (!span) return std::nullopt;
        spans.push_back(*span);
    }
    const double width = std::abs(static_cast<double>(line.quad[1].x) - line.quad[0].x);
    const double tolerance = width * 0.000001;
    std::vector<std::size_t> starts{0};
    for (std::size_t k = 0; k + 1 < line.words.size(); ++k) {
        const OcrBox &a = line.words[k].box, &b = line.words[k + 1].box;
        // Spans are fractions of the line's length, so they are scaled by its width to be compared
        // with word heights.
        const double quad_gap = (spans[k + 1].min - spans[k].max) * width;
        // In right-to-left text the next word lies to the left, so the boxes swap roles.
        const double box_gap =
            direction == ReadingDirection::Ltr
                ? static_cast<double>(b.x) - (static_cast<double>(a.x) + a.width)
                : static_cast<double>(a.x) - (static_cast<double>(b.x) + b.width);
        const double height = std::min(a.height, b.height);
        const Gap by_quad = judge(quad_gap, height, tolerance);
        const Gap by_box = judge(box_gap, height, 0);
        // The gap is measured along the tilted line and again between upright boxes. Both must
        // give the same clear verdict, since either one alone can mislead on slanted text.
        if (by_quad == Gap::Abandon || by_box == Gap::Abandon || by_quad != by_box)
            return std::nullopt;
        if (by_quad == Gap::Same) continue;
        // The text must agree with the geometry: a cut is allowed only where nothing but spaces
        // stands between the words.
        const std::uint64_t from = line.words[k].text_end, to = line.words[k + 1].text_start;
        if (to < from || !spaces_only(std::string_view(result.text).substr(from, to - from)) ||
            starts.size() == kMaxRowLines) {
            return std::nullopt;
        }
        starts.push_back(k + 1);
    }
    if (starts.size() < 2) return std::nullopt;
    // The closing entry lets each cell run from its start to just before the next. Words 0 to 4
    // cut at 2 give starts 0, 2, 5 and so cells 0 to 1 and 2 to 4.
    starts.push_back(line.words.size());
    std::vector<TableTextLine> cells;
    for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
        const std::size_t first = starts[c], last = starts[c + 1] - 1;
        TableTextLine cell{{},
                           line.line_index,
                           line.words[first].text_start,
                           line.words[last].text_end,
                           line.words[first].box,
                           {}};
        if (!is_short_clean_cell_text(
                std::string_view(result.text)
                    .substr(cell.text_start, cell.text_end - cell.text_start)))
            return std::nullopt;
        // The box grows in page coordinates and the span along the line, because a tilted cell
        // needs both an upright box and its own quad.
        double u0 = spans[first].min, u1 = spans[first].max;
        for (std::size_t k = first; k <= last; ++k) {
            const auto box = union_rect_within_limit(cell.box, line.words[k].box);
            if (!box) return std::nullopt;
            cell.box = *box;
            u0 = std::min(u0, spans[k].min);
            u1 = std::max(u1, spans[k].max);
        }
        // Maps the cell's stretch of the line back to the page at the line's full height, with
        // corners in the order used for the line's own quad.
        cell.quad = {apply_homography(*homography, u0, 0), apply_homography(*homography, u1, 0),
                     apply_homography(*homography, u1, 1), apply_homography(*homography, u0, 1)};
        // The cell is compared with the cells already cut, so on a strongly tilted line the
        // upright boxes drift apart and the split is refused.
        if (!upright_quad_homography(cell.quad, direction) || !one_band(cells, cell.box))
            return std::nullopt;
        cells.push_back(std::move(cell));
    }
    return cells;
}

// Every line one row of cells cut at wide word gaps, all rows as wide as the first.
std::optional<TableTextRows> rows_of_split_lines(const OcrResult& result,
                                                 const std::vector<TableTextLine>& lines) {
    TableTextRows rows;
    for (const auto& line : lines) {
        auto cells = split_line(result, line);
        // One line that cannot be split, or has a different number of cells, ends the attempt;
        // there are no partial tables.
        if (!cells || (!rows.empty() && cells->size() != rows.front().size())) return std::nullopt;
        rows.push_back(std::move(*cells));
    }
    return rows;
}

bool is_tabular(const OcrResult& result, const TableTextRows& rows) {
    return is_regular_text_table(rows) && has_numeric_column(result, rows);
}

// Whether the cells, read row by row, take up the whole text in order.
bool reads_whole_text(const std::string& text, const TableTextRows& rows) {
    const TableTextLine* previous = nullptr;
    for (const auto& row : rows) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            const TableTextLine& cell = row[c];
            if (cell.text_end < cell.text_start || cell.text_end > text.size()) return false;
            if (!previous) {
                if (cell.text_start != 0) return false;
            } else {
                // Cells may not overlap, and none may start in the middle of a UTF-8 character.
                if (cell.text_start < previous->text_end ||
                    (cell.text_start < text.size() && core::is_utf8_continuation(text[cell.text_start]))) {
                    return false;
                }
                const std::string_view between(text.data() + previous->text_end,
                                               cell.text_start - previous->text_end);
                if (cell.line_index == previous->line_index) {
                    // A cell that opens a row cannot continue the line of the cell before it, so
                    // one OCR line never spreads over two rows.
                    if (c == 0 || !spaces_only(between)) return false;
                } else if (cell.line_index != previous->line_index + 1 || between != "\n") {
                    // A new line has to be the very next one, parted by a single line break; a
                    // skipped line would mean lost text.
                    return false;
                }
            }
            previous = &cell;
        }
    }
    return previous && previous->text_end == text.size();
}

} // namespace

std::optional<TableGrid> build_text_grid(const OcrResult& result, const TableTextRows& rows) {
    // The order of these tests matters: reads_whole_text fails when there are no rows, which makes
    // the later call to front() valid.
    if (!reads_whole_text(result.text, rows) || rows.size() > kMaxRows ||
        rows.front().size() > 128 || !same_count_rows(rows, 1)) {
        return std::nullopt;
    }
    // Sorts a copy by position, since reading order need not match the layout: in right-to-left
    // text the first cell read is the rightmost. Each cell keeps its text range, so its text moves
    // with it.
    TableTextRows sorted = rows;
    const auto top = [](const std::vector<TableTextLine>& row) {
        std::uint32_t y = UINT32_MAX;
        for (const auto& cell : row)
            y = std::min(y, cell.box.y);
        return y;
    };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const auto& a, const auto& b) { return top(a) < top(b); });
    SlotMatrix matrix;
    for (auto& row : sorted) {
        std::stable_sort(row.begin(), row.end(),
                         [](const auto& a, const auto& b) { return a.box.x < b.box.x; });
        auto& slots = matrix.emplace_back();
        for (const auto& cell : row)
            slots.push_back({cell.box.x, cell.box.y, cell.box.width, cell.box.height});
    }
    const std::size_t columns = sorted.front().size();
    std::vector<Band> column_bands, row_bands;
    // Takes one band per column and row from the cell boxes. Equal row lengths were checked above,
    // so column c exists in every row.
    for (std::size_t c = 0; c < columns; ++c) {
        const auto band = column_band(matrix, c);
        if (!band) return std::nullopt;
        column_bands.push_back(*band);
    }
    for (std::size_t r = 0; r < sorted.size(); ++r) {
        const auto band = row_band(matrix, r);
        if (!band) return std::nullopt;
        row_bands.push_back(*band);
    }
    const auto column_edges = edges_from_bands(column_bands);
    const auto row_edges = edges_from_bands(row_bands);
    if (!column_edges || !row_edges) return std::nullopt;
    TableGrid grid{*row_edges, *column_edges, {}, kTextGridScore, TableSource::TextGrid};
    for (std::size_t r = 0; r < sorted.size(); ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            const auto rect = cell_rect_from_edges(grid, r, c, 1, 1);
            if (!rect) return std::nullopt;
            const TableTextLine& cell = sorted[r][c];
            grid.cells.push_back(
                {result.text.substr(cell.text_start, cell.text_end - cell.text_start), r, c, 1, 1,
                 rect->x, rect->y, rect->width, rect->height, kTextGridScore});
        }
    }
    if (!validate_table_grid(grid)) return std::nullopt;
    return grid;
}

std::optional<TableGrid> build_text_table_candidate(const OcrResult& result,
                                                    const RulingLineSet* lines) {
    const auto pieces = build_text_pieces(result, PieceMode::Strict);
    if (!pieces) return std::nullopt;
    // Drawn rules are the strongest evidence, so their grid comes first. If the pieces cannot fill
    // it, the text-based builders still get their turn.
    if (lines && lines->grid) {
        if (auto grid = fill_cells_from_pieces(result, *pieces,
                                               collapse_empty_bands(*lines->grid, *pieces)))
            return grid;
    }
    const std::optional<TableGrid> aligned =
        filled(result, *pieces, build_alignment_grid(*pieces, lines, PieceMode::Strict));
    // A label form with a line break in a cell has wrapped values. The row builders below would
    // treat each wrapped line as a row, so this grid is taken before they run.
    if (aligned && is_label_value_grid(*aligned) &&
        std::any_of(aligned->cells.begin(), aligned->cells.end(), [](const TableCell& cell) {
            return cell.text.find('\n') != std::string::npos;
        }))
        return aligned;

    if (const auto strict_lines = collect_table_text_lines(result, false)) {
        const auto rows = rows_of_lines(*strict_lines);
        // At least three rows of two or more whole lines are needed here; anything less goes on to
        // the attempt that cuts lines at word gaps.
        if (rows && same_count_rows(*rows, 3) && rows->front().size() >= 2 &&
            is_tabular(result, *rows)) {
            if (auto grid = build_text_grid(result, *rows)) return grid;
            // The lines already form a table, so cutting them further is not tried once their grid
            // fails; alignment decides.
            return aligned;
        }
    }
    const auto relaxed_lines = collect_table_text_lines(result, true);
    if (!relaxed_lines) return aligned;
    // Reached when whole lines do not form a table, for example when each table row was read as
    // one long line.
    const auto rows = rows_of_split_lines(result, *relaxed_lines);
    if (!rows || !is_tabular(result, *rows)) return aligned;
    if (auto grid = build_text_grid(result, *rows)) return grid;
    return aligned;
}

std::optional<TableGrid> lenient_table_fallback(const OcrResult& result,
                                                const RulingLineSet* lines) {
    const auto pieces = build_text_pieces(result, PieceMode::Lenient);
    if (!pieces) return std::nullopt;
    if (lines && lines->grid) {
        const auto& grid = *lines->grid;
        // Keeps only pieces whose centre lies within the ruled grid, so a caption or note outside
        // the frame does not stop the grid from being filled.
        std::vector<TextPiece> inside;
        for (const auto& p : *pieces) {
            const std::uint32_t cx = p.x + p.width / 2, cy = p.y + p.height / 2;
            if (cx >= grid.column_edges.front() && cx <= grid.column_edges.back() &&
                cy >= grid.row_edges.front() && cy <= grid.row_edges.back()) {
                inside.push_back(p);
            }
        }
        if (!inside.empty()) {
            if (auto filled_grid =
                    fill_cells_from_pieces(result, inside, collapse_empty_bands(grid, inside)))
                return filled_grid;
        }
    }
    // Uses all pieces again, not just those inside the rules, because the ruled grid is missing or
    // could not be filled.
    return filled(result, *pieces, build_alignment_grid(*pieces, lines, PieceMode::Lenient));
}

} // namespace brivanta::ocr
