#pragma once

#include <optional>

#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"
#include "ocr/table/lines.hpp"
#include "ocr/table/text_lines.hpp"

namespace brivanta::ocr {

// The first geometric table of a region's text: the ruled grid filled, a label-value form, every
// line a cell of a regular grid, or every line cut at wide word gaps; else the alignment grid.
std::optional<TableGrid> build_text_table_candidate(const OcrResult& result,
                                                    const RulingLineSet* lines);
// The last resort after the structure model: the ruled grid or the lenient alignment grid.
std::optional<TableGrid> lenient_table_fallback(const OcrResult& result,
                                                const RulingLineSet* lines);

// The `TextGrid` of rows whose records are the cells, read row by row through the whole text.
std::optional<TableGrid> build_text_grid(const OcrResult& result, const TableTextRows& rows);

} // namespace brivanta::ocr
