#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brivanta::ocr {

// Which producer built a grid; the numbers are stored and shown, append only.
enum class TableSource : std::uint8_t {
    Lines = 0,
    Alignment = 1,
    TextGrid = 2,
    StructureModel = 3
};

struct TableCell {
    std::string text;
    std::uint64_t row = 0;
    std::uint64_t column = 0;
    std::uint64_t row_span = 1;
    std::uint64_t column_span = 1;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float score = 0;
};

// The one form of a recognised table: edges in pixels, one cell per merged area.
struct TableGrid {
    std::vector<std::uint32_t> row_edges;
    std::vector<std::uint32_t> column_edges;
    std::vector<TableCell> cells;
    float score = 0;
    TableSource source = TableSource::Lines;
};

// A table with the OCR lines it was built from, ascending; absent when it holds every line.
struct TableCandidate {
    TableGrid grid;
    std::optional<std::vector<std::uint64_t>> covered_lines;
};

struct PixelRect {
    std::uint32_t x, y, width, height;
};

struct Band {
    std::uint32_t start;
    std::uint32_t end;
};

bool validate_table_grid(const TableGrid& grid);

// Row-major slot → index of the cell anchored there; nothing for an invalid grid.
std::optional<std::vector<std::optional<std::size_t>>> table_slot_anchors(const TableGrid& grid);

std::optional<PixelRect> cell_rect_from_edges(const TableGrid& grid, std::uint64_t row,
                                              std::uint64_t column, std::uint64_t row_span,
                                              std::uint64_t column_span);

std::optional<std::vector<std::uint32_t>> edges_from_bands(const std::vector<Band>& bands);

// The extent of one column (or row) of a matrix of slot rectangles; nothing without slots or on
// overflow.
using SlotMatrix = std::vector<std::vector<PixelRect>>;
std::optional<Band> column_band(const SlotMatrix& matrix, std::size_t column);
std::optional<Band> row_band(const SlotMatrix& matrix, std::size_t row);

// The element at index count / 2 of the sorted values; the list must not be empty.
std::uint32_t median_of(std::vector<std::uint32_t> values);

// The band index of a value along edges: edges ≤ v minus one, the last edge counting to the last
// band.
std::size_t band_of(const std::vector<std::uint32_t>& edges, std::uint32_t value);

} // namespace brivanta::ocr
