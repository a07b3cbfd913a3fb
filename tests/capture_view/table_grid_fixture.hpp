#pragma once

#include <string>
#include <vector>

#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"

// Small recognised tables for the capture window's tests: a grid whose cells sit where its edges
// put them, and a result of plain lines, one paragraph each.
namespace brivanta::capture_view::testing {

struct CellSpec {
    std::uint64_t row = 0, column = 0, row_span = 1, column_span = 1;
    std::string text;
};

inline ocr::TableGrid table_grid(std::vector<std::uint32_t> rows, std::vector<std::uint32_t> columns,
                                 const std::vector<CellSpec>& cells, ocr::TableSource source = ocr::TableSource::Lines) {
    ocr::TableGrid grid;
    grid.source = source;
    grid.row_edges = std::move(rows);
    grid.column_edges = std::move(columns);
    for (const auto& spec : cells) {
        ocr::TableCell cell;
        cell.text = spec.text;
        cell.row = spec.row;
        cell.column = spec.column;
        cell.row_span = spec.row_span;
        cell.column_span = spec.column_span;
        if (const auto rect = ocr::cell_rect_from_edges(grid, spec.row, spec.column, spec.row_span, spec.column_span)) {
            cell.x = rect->x;
            cell.y = rect->y;
            cell.width = rect->width;
            cell.height = rect->height;
        }
        grid.cells.push_back(std::move(cell));
    }
    return grid;
}

// Lines one below the other, far enough apart to stand as paragraphs of their own.
inline ocr::OcrResult spaced_lines(const std::vector<std::string>& lines) {
    ocr::OcrResult result;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        result.text += (i ? "\n" : "") + lines[i];
        ocr::OcrLine line;
        line.text = lines[i];
        const float top = 2 + 40 * static_cast<float>(i);
        line.quad = ocr::OcrQuad{{{2, top}, {90, top}, {90, top + 14}, {2, top + 14}}};
        result.lines.push_back(line);
    }
    return result;
}

}  // namespace brivanta::capture_view::testing
