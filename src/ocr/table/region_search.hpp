#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/table/layout.hpp"
#include "ocr/table/lines.hpp"

namespace brivanta::ocr {

// A block of the region's text that is a table on its own: the lines inside the ruled grid, or a
// run of rows that each show two or more column spans, without sparse rows at its ends.
std::optional<TableCandidate> search_table_regions(const OcrResult& result,
                                                   const std::vector<TextPiece>& pieces,
                                                   const RulingLineSet* lines);

// Whether a line in the grid's first or last row spreads over several cells: a title or a
// sentence above or below the table that the grid took in as a row.
bool spills_over_edge_rows(const TableGrid& grid, const std::vector<TextPiece>& pieces);

// One row of text bands of the region: its lines, the x spans its text covers, its extent.
struct VisualRow {
    std::vector<std::uint64_t> lines;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;
    std::uint32_t top = 0, bottom = 0;
};

bool piece_in_marked_row(const TextPiece& piece, const std::vector<std::uint32_t>& row_edges,
                         const std::vector<std::uint8_t>& marks);
// Whether the row has columns and starts where the block's first row starts.
bool row_aligns_with_block(const VisualRow& row, const std::vector<VisualRow>& block,
                           std::uint32_t tolerance);

struct KeyedBox {
    std::uint64_t key;
    OcrBox box;
};
std::optional<KeyedBox> pieces_bounding_box(std::uint64_t key,
                                            const std::vector<TextPiece>& pieces);

} // namespace brivanta::ocr
