/*
 * Fits recognised text into a table grid supplied by the caller. The grid is checked, its edges
 * are moved onto ruling lines if these are given, and the text lines wholly inside its box fill
 * the cells, while those wholly outside are left out. Each refusal returns the same error, and the
 * work is done on a copy of the grid.
 */
#include "ocr/table/structure_placement.hpp"

#include <map>

#include "ocr/table/layout.hpp"
#include "ocr/table/snapping.hpp"

namespace brivanta::ocr {

namespace {

core::Error structure_misses_text() {
    return core::Error::bad_input(
        {"表格结构未完整覆盖识别文字", "Table structure does not fully cover the text"});
}

// Moves the edges onto the rules within their snap windows and recomputes every cell from them.
bool snap_grid_to_rules(TableGrid& grid, const RulingLineSet& lines, std::uint32_t fallback) {
    // Saved before the columns move, so rules for the rows are measured against the original
    // width.
    const std::uint32_t left = grid.column_edges.front(), right = grid.column_edges.back();
    snap_edges_to_lines(grid.column_edges, edge_snap_windows(grid.column_edges, fallback),
                        lines.vertical, grid.row_edges.front(), grid.row_edges.back());
    snap_edges_to_lines(grid.row_edges, edge_snap_windows(grid.row_edges, fallback),
                        lines.horizontal, left, right);
    // Cells store their own rectangles, which are stale once the edges have moved. A failure may
    // leave some cells updated, so the grid must be dropped then.
    for (auto& cell : grid.cells) {
        const auto rect =
            cell_rect_from_edges(grid, cell.row, cell.column, cell.row_span, cell.column_span);
        if (!rect) return false;
        cell.x = rect->x;
        cell.y = rect->y;
        cell.width = rect->width;
        cell.height = rect->height;
    }
    return true;
}

} // namespace

core::Result<TableCandidate>
place_text_in_structure_grid(const OcrResult& result, const RulingLineSet* lines, TableGrid grid) {
    if (!validate_table_grid(grid)) return structure_misses_text();
    const auto pieces = build_text_pieces(result, PieceMode::Lenient);
    if (!pieces) return structure_misses_text();
    std::vector<std::uint32_t> heights;
    for (const auto& p : *pieces)
        heights.push_back(p.height);
    if (lines && !snap_grid_to_rules(grid, *lines, median_of(heights)))
        return structure_misses_text();

    std::map<std::uint64_t, std::pair<std::size_t, std::size_t>> inside_of_line;
    for (const auto& p : *pieces) {
        const std::uint32_t cx = p.x + p.width / 2, cy = p.y + p.height / 2;
        auto& [inside, total] = inside_of_line[p.line];
        ++total;
        inside += cx >= grid.column_edges.front() && cx <= grid.column_edges.back() &&
                  cy >= grid.row_edges.front() && cy <= grid.row_edges.back();
    }
    std::vector<std::uint64_t> placed;
    for (const auto& [line, counts] : inside_of_line) {
        // With 2 of 3 pieces inside, the box cuts the line and the structure is refused; 0 of 3
        // only leaves the line out.
        if (counts.first != 0 && counts.first != counts.second) return structure_misses_text();
        if (counts.first != 0) placed.push_back(line);
    }
    std::vector<TextPiece> placed_pieces;
    for (const auto& p : *pieces) {
        if (inside_of_line[p.line].first != 0) placed_pieces.push_back(p);
    }
    if (placed_pieces.empty()) return structure_misses_text();
    auto filled = fill_cells_from_pieces(result, placed_pieces, grid);
    if (!filled) return structure_misses_text();
    TableCandidate candidate{std::move(*filled), std::nullopt};
    // Unset means that no line was left out; with 4 of 5 lines placed, the 4 are listed in
    // ascending order.
    if (placed.size() < result.lines.size()) candidate.covered_lines = std::move(placed);
    return candidate;
}

} // namespace brivanta::ocr
