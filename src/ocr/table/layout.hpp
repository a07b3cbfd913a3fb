#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/table/lines.hpp"

namespace brivanta::ocr {

// One visible grapheme of the recognised text with its pixel box and its bytes in its line's text.
struct TextPiece {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    std::uint64_t line = 0;
    std::uint64_t group = 0; // word index, or line index + 32,768 for pieces of a whole line
};

enum class PieceMode { Strict, Lenient };

bool split_box_over_graphemes(std::vector<TextPiece>& pieces, std::uint64_t line,
                              std::uint64_t base, const std::string& text, const OcrBox& box,
                              std::uint64_t group);
std::optional<std::vector<TextPiece>> build_text_pieces(const OcrResult& result, PieceMode mode);

std::optional<std::vector<std::uint8_t>>
band_collapse_flags(const std::vector<std::uint32_t>& edges, std::uint32_t median_height,
                    const std::vector<std::uint32_t>& centres);
std::optional<std::vector<std::uint32_t>>
collapse_flagged_bands(const std::vector<std::uint32_t>& edges,
                       const std::vector<std::uint8_t>& flags);
TableGrid collapse_empty_bands(const TableGrid& grid, const std::vector<TextPiece>& pieces);
std::optional<TableGrid> fill_cells_from_pieces(const OcrResult& result,
                                                const std::vector<TextPiece>& pieces,
                                                const TableGrid& grid);

// Two columns of at least three rows, single-slot cells, short one-line labels on the left.
bool is_label_value_grid(const TableGrid& grid);

} // namespace brivanta::ocr
