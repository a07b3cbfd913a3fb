/*
 * Defines what a valid table grid is and supplies the edge arithmetic for building and reading
 * one. Validation recomputes each cell's rectangle from the edges and marks the slots it covers,
 * so a grid passes only when its cells tile the whole area without gaps or overlaps. The band
 * helpers work the other way, from slot rectangles to extents and from extents to edges. Failures
 * come back as false or an empty optional.
 */
#include "ocr/table/grid.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::ocr {

namespace {

constexpr std::uint32_t kMaxEdge = 1'000'000;
constexpr std::size_t kMaxCellText = 65'536;
constexpr std::size_t kMaxTotalText = 1'048'576;

bool score_in_range(float score) { return std::isfinite(score) && !(score < 0) && score <= 1.0f; }

bool edges_valid(const std::vector<std::uint32_t>& edges) {
    // Checking the last edge alone bounds them all, because the loop below requires strictly
    // increasing values.
    if (edges.size() < 2 || edges.back() > kMaxEdge) return false;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        if (edges[i - 1] >= edges[i]) return false;
    }
    return true;
}

} // namespace

bool validate_table_grid(const TableGrid& grid) {
    const std::size_t rows = grid.row_edges.empty() ? 0 : grid.row_edges.size() - 1;
    const std::size_t columns = grid.column_edges.empty() ? 0 : grid.column_edges.size() - 1;
    // The limits of 256 rows and 128 columns allow 32,768 slots, which is also the cell limit
    // below.
    if (rows < 1 || rows > 256 || columns < 1 || columns > 128) return false;
    if (grid.cells.empty() || grid.cells.size() > 32'768) return false;
    if (!score_in_range(grid.score) || !edges_valid(grid.row_edges) ||
        !edges_valid(grid.column_edges))
        return false;
    std::vector<std::uint8_t> covered(rows * columns, 0);
    std::size_t total_text = 0;
    for (const auto& cell : grid.cells) {
        // The position is compared before it is subtracted, so the remaining room cannot wrap, and
        // the span is not added to the position, where a huge value could overflow.
        if (cell.row_span < 1 || cell.column_span < 1 || cell.row > rows || cell.column > columns ||
            cell.row_span > rows - cell.row || cell.column_span > columns - cell.column) {
            return false;
        }
        if (!score_in_range(cell.score) || cell.text.size() > kMaxCellText ||
            cell.text.find('\0') != std::string::npos) {
            return false;
        }
        total_text += cell.text.size();
        if (total_text > kMaxTotalText) return false;
        // The stored rectangle must equal the one the edges give, so code that moves an edge has
        // to update the cells along it.
        const auto rect =
            cell_rect_from_edges(grid, cell.row, cell.column, cell.row_span, cell.column_span);
        if (!rect || rect->x != cell.x || rect->y != cell.y || rect->width != cell.width ||
            rect->height != cell.height) {
            return false;
        }
        for (std::uint64_t r = cell.row; r < cell.row + cell.row_span; ++r) {
            for (std::uint64_t c = cell.column; c < cell.column + cell.column_span; ++c) {
                auto& flag = covered[r * columns + c];
                // A slot claimed twice means overlapping cells; the final test catches slots
                // claimed by none.
                if (flag) return false;
                flag = 1;
            }
        }
    }
    return std::all_of(covered.begin(), covered.end(), [](std::uint8_t flag) { return flag != 0; });
}

std::optional<std::vector<std::optional<std::size_t>>> table_slot_anchors(const TableGrid& grid) {
    if (!validate_table_grid(grid)) return std::nullopt;
    const std::size_t columns = grid.column_edges.size() - 1;
    // Only the top left slot of a cell receives its index; the other slots of a merged cell stay
    // empty. Validation has already ruled out two cells sharing an anchor.
    std::vector<std::optional<std::size_t>> anchors((grid.row_edges.size() - 1) * columns);
    for (std::size_t i = 0; i < grid.cells.size(); ++i)
        anchors[grid.cells[i].row * columns + grid.cells[i].column] = i;
    return anchors;
}

std::optional<PixelRect> cell_rect_from_edges(const TableGrid& grid, std::uint64_t row,
                                              std::uint64_t column, std::uint64_t row_span,
                                              std::uint64_t column_span) {
    const auto& rows = grid.row_edges;
    const auto& columns = grid.column_edges;
    if (row >= rows.size() || column >= columns.size()) return std::nullopt;
    if (row_span > rows.size() - 1 - row || column_span > columns.size() - 1 - column)
        return std::nullopt;
    const std::uint32_t x0 = columns[column], x1 = columns[column + column_span];
    const std::uint32_t y0 = rows[row], y1 = rows[row + row_span];
    if (x1 < x0 || y1 < y0) return std::nullopt;
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

// Puts each inner edge in the middle of the gap between two bands, so 10 to 20 and 30 to 50 give
// the edges 10, 25, 50. Touching bands are accepted, overlapping ones are not, and the bands must
// arrive in order.
std::optional<std::vector<std::uint32_t>> edges_from_bands(const std::vector<Band>& bands) {
    if (bands.empty()) return std::nullopt;
    std::vector<std::uint32_t> edges{bands.front().start};
    for (std::size_t k = 1; k < bands.size(); ++k) {
        if (bands[k].start < bands[k - 1].end) return std::nullopt;
        edges.push_back(bands[k - 1].end + (bands[k].start - bands[k - 1].end) / 2);
    }
    edges.push_back(bands.back().end);
    if (edges.back() > kMaxEdge) return std::nullopt;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        if (edges[i - 1] >= edges[i]) return std::nullopt;
    }
    return edges;
}

namespace {

std::optional<Band> band_over(const std::vector<const PixelRect*>& slots, bool along_x) {
    if (slots.empty()) return std::nullopt;
    std::uint32_t start = UINT32_MAX;
    std::uint64_t end = 0;
    for (const PixelRect* slot : slots) {
        const std::uint32_t origin = along_x ? slot->x : slot->y;
        start = std::min(start, origin);
        // The sum is taken in 64 bits so that an extent past the 32-bit range is detected instead
        // of wrapping.
        end = std::max(end, std::uint64_t{origin} + (along_x ? slot->width : slot->height));
    }
    if (end > UINT32_MAX) return std::nullopt;
    return Band{start, static_cast<std::uint32_t>(end)};
}

} // namespace

std::optional<Band> column_band(const SlotMatrix& matrix, std::size_t column) {
    std::vector<const PixelRect*> slots;
    for (const auto& row : matrix) {
        // One row too short for this column rejects the whole band, since its extent would be
        // incomplete.
        if (column >= row.size()) return std::nullopt;
        slots.push_back(&row[column]);
    }
    return band_over(slots, true);
}

std::optional<Band> row_band(const SlotMatrix& matrix, std::size_t row) {
    if (row >= matrix.size()) return std::nullopt;
    std::vector<const PixelRect*> slots;
    for (const auto& slot : matrix[row])
        slots.push_back(&slot);
    return band_over(slots, false);
}

// Takes the list by value so that sorting leaves the caller's order alone. With an even count it
// picks the upper middle: 10, 20, 30, 40 gives 30.
std::uint32_t median_of(std::vector<std::uint32_t> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// With the edges 0, 50, 100, the value 50 falls in band 1 and so does 100. Values outside the
// edges are clamped to the first or last band, and at least two edges are required.
std::size_t band_of(const std::vector<std::uint32_t>& edges, std::uint32_t value) {
    const auto at_or_below = static_cast<std::size_t>(
        std::upper_bound(edges.begin(), edges.end(), value) - edges.begin());
    const std::size_t bands = edges.size() - 1;
    return std::min(at_or_below == 0 ? 0 : at_or_below - 1, bands - 1);
}

} // namespace brivanta::ocr
