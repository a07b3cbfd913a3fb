#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "ocr/table/grid.hpp"
#include "ocr/table/layout.hpp"
#include "ocr/table/lines.hpp"

namespace brivanta::ocr {

// The `Alignment` producer: rows from text bands, columns from gaps most rows agree on, a form of
// labels and wrapped values kept together, edges snapped to the region's rules when it has any.
// Cell texts are left empty.
std::optional<TableGrid> build_alignment_grid(const std::vector<TextPiece>& pieces,
                                              const RulingLineSet* lines, PieceMode mode);

// The (row, column) slot holding the piece's centre; nothing when the centre lies outside.
std::optional<std::pair<std::size_t, std::size_t>>
slot_of_piece(const TextPiece& piece, const std::vector<std::uint32_t>& row_edges,
              const std::vector<std::uint32_t>& column_edges);

} // namespace brivanta::ocr
