#pragma once

#include <optional>
#include <string>

#include "core/json/writer.hpp"
#include "ocr/table/grid.hpp"

namespace brivanta::ocr {

// Tab-separated text, CR LF between rows; a merged cell's text once at its anchor.
std::optional<std::string> table_to_tsv(const TableGrid& grid);
// An HTML table fragment with row and column spans.
std::optional<std::string> table_to_html_fragment(const TableGrid& grid);
// The fragment wrapped as an "HTML Format" clipboard document with its byte-offset header.
std::optional<std::string> table_to_clipboard_html(const TableGrid& grid);
std::string normalize_cell_line_breaks(const std::string& text);

// One JSON object per cell: row, column, rowspan, colspan, text, rect.
void write_table_cells(core::json::Writer& out, const TableGrid& grid);

} // namespace brivanta::ocr
