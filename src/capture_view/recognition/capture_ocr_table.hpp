#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "capture_view/capture_view.hpp"
#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"

// The table a table recognition found in the shown result: kept beside the result only when it
// passes the grid's checks, and current only while the result is and its text was not edited.
namespace brivanta::capture_view {

// The grid and its lines when the grid is valid and its lines rise strictly below the result's
// line count; none otherwise (the result then shows as text).
std::optional<OcrShownTable> checked_shown_table(const ocr::OcrResult& result, std::optional<ocr::TableGrid> grid,
                                                 std::optional<std::vector<std::uint64_t>> lines);

// The shown table while it belongs to what the window shows; none after a full-text edit.
const OcrShownTable* current_capture_ocr_table(const CaptureView& view);

// One flag per line, set for the lines of the current table (all of them when it holds every
// line); all clear without one.
std::vector<bool> table_covered_text_mask(const CaptureView& view, std::size_t line_count);

// Whether the table's lines lie inside running text (some line of the result is not its).
bool table_lies_in_text(const CaptureView& view);

// The full text with the current table as tab-separated text in the place of its paragraphs;
// none without a current table.
std::optional<std::string> ocr_text_with_table_tsv(const CaptureView& view);

// The grid's cell `index` becomes the picked one; picking it again lets it go. False for an index
// outside the grid.
bool pick_table_cell(CaptureView& view, std::size_t index);

}  // namespace brivanta::capture_view
