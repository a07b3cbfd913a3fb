/*
 * Looks for a part of the recognised text that forms a table by itself and returns the first part
 * that passes. Pieces are grouped by line, and the lines become work items: first those inside a
 * ruled grid, then windows cut from runs of visual rows, larger ones before smaller. Each item is
 * turned into a filled grid, trimmed of sparse edge rows if it has no ruled grid, and then judged
 * by the length of its cell texts.
 */
#include "ocr/table/region_search.hpp"

#include <algorithm>
#include <map>

#include "ocr/graphemes.hpp"
#include "ocr/table/alignment.hpp"

namespace brivanta::ocr {

namespace {

using LineMap = std::map<std::uint64_t, std::vector<TextPiece>>;

// A set of lines to try as a table. The grid is set for the ruled item alone; a window leaves it
// empty and gets its grid from the alignment of its pieces. Keep `lines` ascending, because
// try_item looks lines up by binary search.
struct WorkItem {
    std::vector<std::uint64_t> lines;
    std::optional<TableGrid> grid;
};

bool centre_inside(const TextPiece& p, const TableGrid& grid) {
    const std::uint32_t cx = p.x + p.width / 2, cy = p.y + p.height / 2;
    return cx >= grid.column_edges.front() && cx <= grid.column_edges.back() &&
           cy >= grid.row_edges.front() && cy <= grid.row_edges.back();
}

// The lines lying wholly inside the ruled grid; nothing when a line crosses its outer box.
std::optional<WorkItem> ruled_item(const LineMap& map, const RulingLineSet* lines) {
    if (!lines || !lines->grid || lines->grid->row_edges.empty() ||
        lines->grid->column_edges.empty()) {
        return std::nullopt;
    }
    WorkItem item{{}, lines->grid};
    for (const auto& [line, pieces] : map) {
        const auto inside = static_cast<std::size_t>(
            std::count_if(pieces.begin(), pieces.end(),
                          [&](const auto& p) { return centre_inside(p, *item.grid); }));
        // One line with pieces on both sides of the box gives up the whole grid, not just that
        // line.
        if (inside != 0 && inside != pieces.size()) return std::nullopt;
        if (inside != 0) item.lines.push_back(line);
    }
    if (item.lines.empty()) return std::nullopt;
    return item;
}

// Lines are sorted by vertical centre and joined to the newest row where they fit, so one pass is
// enough; then the pieces of each row are merged into x spans. `m` is the median line height and
// scales both tolerances.
std::vector<VisualRow> visual_rows(const LineMap& map, std::uint32_t m) {
    std::vector<KeyedBox> boxes;
    for (const auto& [line, pieces] : map) {
        if (const auto box = pieces_bounding_box(line, pieces)) boxes.push_back(*box);
    }
    const auto centre = [](const KeyedBox& b) { return b.box.y + b.box.height / 2; };
    std::stable_sort(boxes.begin(), boxes.end(), [&](const KeyedBox& a, const KeyedBox& b) {
        if (centre(a) != centre(b)) return centre(a) < centre(b);
        if (a.box.x != b.box.x) return a.box.x < b.box.x;
        return a.key < b.key;
    });
    std::vector<VisualRow> rows;
    for (const auto& b : boxes) {
        if (!rows.empty()) {
            auto& row = rows.back();
            const std::uint32_t row_centre = row.top + (row.bottom - row.top) / 2;
            const std::uint32_t c = centre(b);
            const std::uint32_t distance = c > row_centre ? c - row_centre : row_centre - c;
            if (distance <= std::max(m, b.box.height) * 3 / 5) {
                row.lines.push_back(b.key);
                row.top = std::min(row.top, b.box.y);
                row.bottom = std::max(row.bottom, b.box.y + b.box.height);
                continue;
            }
        }
        rows.push_back({{b.key}, {}, b.box.y, b.box.y + b.box.height});
    }
    // Gaps up to this width belong to the same span: 16 pixels for m = 20, and no less than 8 for
    // small text.
    const std::uint32_t join_gap = std::max<std::uint32_t>(4 * m / 5, 8);
    for (auto& row : rows) {
        std::vector<TextPiece> pieces;
        for (const auto line : row.lines) {
            const auto& line_pieces = map.at(line);
            pieces.insert(pieces.end(), line_pieces.begin(), line_pieces.end());
        }
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const TextPiece& a, const TextPiece& b) { return a.x < b.x; });
        for (const auto& p : pieces) {
            // The sum is 64 bits wide so that it cannot wrap. With a join gap of 16, a span ending
            // at 50 takes in a piece at 66, while one at 67 opens a new span. A short piece inside
            // a longer one must not pull the end back, hence the maximum.
            if (!row.spans.empty() && p.x <= std::uint64_t{row.spans.back().second} + join_gap) {
                row.spans.back().second = std::max(row.spans.back().second, p.x + p.width);
            } else {
                row.spans.emplace_back(p.x, p.x + p.width);
            }
        }
    }
    return rows;
}

std::uint32_t distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// Whether a one-span row continues the block: a wrapped value under the second column, close
// below the block.
bool continues_block(const VisualRow& row, const std::vector<VisualRow>& block, std::uint32_t m) {
    if (block.empty()) return false;
    const VisualRow* anchor = nullptr;
    // The last aligned member wins. Alignment requires two spans or more, so `spans[1]` exists for
    // the anchor.
    for (const auto& member : block) {
        if (row_aligns_with_block(member, block, m)) anchor = &member;
    }
    if (!anchor || distance(row.spans.front().first, anchor->spans[1].first) > m) return false;
    // A row that overlaps the block's last row counts as zero below it; with m = 20 the gap may
    // reach 12 pixels.
    const std::uint32_t below = row.top > block.back().bottom ? row.top - block.back().bottom : 0;
    return below <= 3 * m / 5;
}

// The block and the block without its first row, its last row, or both, each of 3 rows or more.
void add_windows(const std::vector<VisualRow>& block, std::vector<WorkItem>& windows) {
    const std::size_t n = block.size();
    for (const auto& [top, bottom] :
         {std::pair<std::size_t, std::size_t>{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        if (top + bottom + 3 > n) continue;
        WorkItem window;
        for (std::size_t r = top; r < n - bottom; ++r)
            window.lines.insert(window.lines.end(), block[r].lines.begin(), block[r].lines.end());
        std::sort(window.lines.begin(), window.lines.end());
        windows.push_back(std::move(window));
    }
}

std::vector<WorkItem> block_windows(const std::vector<VisualRow>& rows, std::uint32_t m) {
    std::vector<WorkItem> windows;
    std::vector<VisualRow> block;
    for (const auto& row : rows) {
        // A one-span row can extend a block but cannot start one, so the first row of a block has
        // two spans or more.
        if (row.spans.size() >= 2 || (row.spans.size() == 1 && continues_block(row, block, m))) {
            block.push_back(row);
            continue;
        }
        add_windows(block, windows);
        block.clear();
    }
    add_windows(block, windows);
    // More lines come first because the search stops at the first success; equal counts keep the
    // order in which they were built.
    std::stable_sort(windows.begin(), windows.end(), [](const WorkItem& a, const WorkItem& b) {
        return a.lines.size() > b.lines.size();
    });
    return windows;
}

bool has_text(const std::string& text) { return !text.empty() && !is_white_space(text); }

// The lines of the pieces in sparse rows at the top and bottom of the grid, when more than two
// rows remain.
std::vector<std::uint64_t> sparse_edge_lines(const TableGrid& grid,
                                             const std::vector<TextPiece>& pieces) {
    const std::size_t rows = grid.row_edges.size() - 1;
    std::vector<std::size_t> counts(rows, 0);
    for (const auto& cell : grid.cells) {
        // A cell that spans rows is counted in its first row only.
        if (has_text(cell.text)) ++counts[cell.row];
    }
    std::vector<std::size_t> sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t median = sorted[rows / 2];
    // Sparse means under two thirds of the median count: with a median of 3, a row with 1 filled
    // cell is sparse (3 < 6) and a row with 2 is not (6 < 6 fails).
    const auto sparse = [&](std::size_t r) { return counts[r] * 3 < median * 2; };
    std::vector<std::uint8_t> marks(rows, 0);
    // Each scan stops at the first row that is full enough, so sparse rows in the middle are left
    // alone.
    for (std::size_t r = 0; r < rows && sparse(r); ++r)
        marks[r] = 1;
    for (std::size_t r = rows; r > 0 && sparse(r - 1); --r)
        marks[r - 1] = 1;
    if (static_cast<std::size_t>(std::count(marks.begin(), marks.end(), 0)) <= 2) return {};
    std::vector<std::uint64_t> lines;
    for (const auto& p : pieces) {
        if (piece_in_marked_row(p, grid.row_edges, marks)) lines.push_back(p.line);
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// A table rather than a page of prose: more than three filled cells, mostly short.
bool looks_like_table(const TableGrid& grid) {
    std::size_t filled = 0, long_cells = 0, total = 0;
    for (const auto& cell : grid.cells) {
        const std::size_t graphemes = grapheme_boundaries(cell.text).size() - 1;
        if (graphemes == 0) continue;
        ++filled;
        long_cells += graphemes > 11;
        total += graphemes;
    }
    // A label-value grid skips the length tests but still needs four filled cells. Other grids
    // need fewer than half of their filled cells above 11 graphemes and an average of 16 at most:
    // 4 cells with 1 long one pass while their total stays within 64.
    return filled > 3 &&
           (is_label_value_grid(grid) || (long_cells * 2 < filled && filled * 16 >= total));
}

std::optional<TableCandidate> try_item(const OcrResult& result,
                                       const std::vector<TextPiece>& pieces,
                                       const RulingLineSet* lines, WorkItem item,
                                       std::size_t line_count) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // An item holding every line that has pieces is the whole region rather than a part of it,
        // so it is refused.
        if (item.lines.size() >= line_count) return std::nullopt;
        std::vector<TextPiece> own;
        for (const auto& p : pieces) {
            if (std::binary_search(item.lines.begin(), item.lines.end(), p.line)) own.push_back(p);
        }
        const std::optional<TableGrid> grid =
            item.grid ? std::optional(collapse_empty_bands(*item.grid, own))
                      : build_alignment_grid(own, lines, PieceMode::Strict);
        if (!grid) return std::nullopt;
        auto filled = fill_cells_from_pieces(result, own, *grid);
        if (!filled) return std::nullopt;
        const auto sparse = sparse_edge_lines(*filled, own);
        // Sparse rows are cut from windows only, and the grid is then built anew from the
        // remaining lines; a ruled grid keeps its rows. If the third attempt still finds sparse
        // rows, the item is dropped.
        if (!sparse.empty() && !item.grid) {
            std::erase_if(item.lines, [&](std::uint64_t line) {
                return std::binary_search(sparse.begin(), sparse.end(), line);
            });
            continue;
        }
        if (!looks_like_table(*filled)) return std::nullopt;
        return TableCandidate{std::move(*filled), std::move(item.lines)};
    }
    return std::nullopt;
}

} // namespace

bool spills_over_edge_rows(const TableGrid& grid, const std::vector<TextPiece>& pieces) {
    // Comes first because the subtractions and slot indexes below rely on a well-formed grid.
    if (!validate_table_grid(grid)) return false;
    const std::size_t columns = grid.column_edges.size() - 1, last_row = grid.row_edges.size() - 2;
    // Maps each row-major slot to the cell covering it, so pieces under one merged cell count as
    // being in the same cell.
    std::vector<std::size_t> cell_of_slot((last_row + 1) * columns);
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        const auto& cell = grid.cells[i];
        for (std::uint64_t r = cell.row; r < cell.row + cell.row_span; ++r) {
            for (std::uint64_t c = cell.column; c < cell.column + cell.column_span; ++c)
                cell_of_slot[r * columns + c] = i;
        }
    }
    std::map<std::uint64_t, std::size_t> cell_of_line;
    for (const auto& p : pieces) {
        const auto slot = slot_of_piece(p, grid.row_edges, grid.column_edges);
        if (!slot || (slot->first != 0 && slot->first != last_row)) continue;
        const std::size_t cell = cell_of_slot[slot->first * columns + slot->second];
        // The first piece of a line fixes its cell; a later one elsewhere proves the spill. A
        // title with pieces in columns 0 and 1 of the top row returns true unless one cell spans
        // both.
        const auto [known, fresh] = cell_of_line.try_emplace(p.line, cell);
        if (!fresh && known->second != cell) return true;
    }
    return false;
}

bool piece_in_marked_row(const TextPiece& piece, const std::vector<std::uint32_t>& row_edges,
                         const std::vector<std::uint8_t>& marks) {
    const std::uint32_t cy = piece.y + piece.height / 2;
    if (row_edges.size() < 2 || cy < row_edges.front() || cy > row_edges.back()) return false;
    const std::size_t band = band_of(row_edges, cy);
    return band < marks.size() && marks[band] != 0;
}

bool row_aligns_with_block(const VisualRow& row, const std::vector<VisualRow>& block,
                           std::uint32_t tolerance) {
    if (row.spans.size() < 2 || block.empty() || block.front().spans.empty()) return false;
    return distance(row.spans.front().first, block.front().spans.front().first) <= tolerance;
}

std::optional<KeyedBox> pieces_bounding_box(std::uint64_t key,
                                            const std::vector<TextPiece>& pieces) {
    // Without pieces the starting extremes would survive and the subtractions would wrap.
    if (pieces.empty()) return std::nullopt;
    std::uint32_t x0 = UINT32_MAX, y0 = UINT32_MAX, x1 = 0, y1 = 0;
    for (const auto& p : pieces) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x + p.width);
        y1 = std::max(y1, p.y + p.height);
    }
    return KeyedBox{key, {x0, y0, x1 - x0, y1 - y0}};
}

std::optional<TableCandidate> search_table_regions(const OcrResult& result,
                                                   const std::vector<TextPiece>& pieces,
                                                   const RulingLineSet* lines) {
    LineMap map;
    for (const auto& p : pieces)
        map[p.line].push_back(p);
    if (map.empty()) return std::nullopt;
    std::vector<WorkItem> items;
    if (auto item = ruled_item(map, lines)) items.push_back(std::move(*item));
    std::vector<std::uint32_t> heights;
    for (const auto& [line, line_pieces] : map)
        heights.push_back(pieces_bounding_box(line, line_pieces)->box.height);
    const std::uint32_t m = median_of(heights);
    for (auto& window : block_windows(visual_rows(map, m), m))
        items.push_back(std::move(window));
    for (auto& item : items) {
        if (auto region = try_item(result, pieces, lines, std::move(item), map.size()))
            return region;
    }
    return std::nullopt;
}

} // namespace brivanta::ocr
