#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ocr/ocr_result.hpp"
#include "ocr/quad_homography.hpp"

namespace brivanta::ocr {

// One accepted word: its upright quad, its bytes in the full text, its box and list position.
struct TableTextWord {
    OcrQuad quad{};
    std::uint64_t text_start = 0, text_end = 0;
    OcrBox box;
    std::size_t word_index = 0;
};

// One accepted line: an upright box whose text sits exactly in the full text, its words in order.
struct TableTextLine {
    std::vector<TableTextWord> words;
    std::size_t line_index = 0;
    std::uint64_t text_start = 0, text_end = 0;
    OcrBox box;
    OcrQuad quad{};
};

using TableTextRows = std::vector<std::vector<TableTextLine>>;

// The OCR result as upright lines and words a text table can trust; nothing on any doubt. The
// relaxed form takes fewer lines, longer lines and wide word gaps.
std::optional<std::vector<TableTextLine>> collect_table_text_lines(const OcrResult& result,
                                                                   bool relaxed);

bool is_clean_cell_text(std::string_view text);
bool is_short_clean_cell_text(std::string_view text);
bool is_numeric_cell_text(std::string_view text);

// The homography of an axis-aligned quad reading along x in the given direction.
std::optional<QuadHomography> upright_quad_homography(const OcrQuad& quad,
                                                      ReadingDirection direction);

struct LineSpan {
    double min, max;
};
// Where a quad lies along a line, in line units 0..1.
std::optional<LineSpan> quad_span_along_line(const QuadHomography& line, const OcrQuad& quad);

// The smallest rectangle covering both, when it fits 1,000,000 × 1,000,000 pixels.
std::optional<OcrBox> union_rect_within_limit(const OcrBox& a, const OcrBox& b);

// Rows evenly spaced and columns aligned and apart: the layout of a table, not of prose.
bool is_regular_text_table(const TableTextRows& rows);
// Some column numeric in every row, or in every row below a header row.
bool has_numeric_column(const OcrResult& result, const TableTextRows& rows);

} // namespace brivanta::ocr
