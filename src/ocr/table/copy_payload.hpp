#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ocr/ocr_result.hpp"
#include "ocr/table/grid.hpp"

namespace brivanta::ocr {

// The table part of a copy payload: all present, or all absent.
struct TableCopy {
    std::optional<std::string> tsv;
    std::optional<TableGrid> table;
    std::optional<std::vector<std::uint64_t>> lines;
};

// The table with its tab-separated text, kept only when it is valid and its line list (if any)
// names lines of the result in strictly increasing order.
TableCopy make_table_copy(const OcrResult& result, const std::optional<TableGrid>& table,
                          const std::optional<std::vector<std::uint64_t>>& lines);

// What a pin keeps with a finished recognition so that copying its table needs no recomputation.
// `Handle` is the pin's own record of the result, copied as is.
template <class Handle> struct OcrTableCopyPayload {
    Handle result;
    std::string text;
    std::optional<std::string> tsv;
    std::optional<TableGrid> table;
    std::optional<std::vector<std::uint64_t>> lines;
    std::uint64_t request = 0;
    bool present = true;
};

template <class Handle>
OcrTableCopyPayload<Handle>
build_table_copy_payload(Handle handle, const OcrResult& result, std::uint64_t request,
                         const std::optional<TableGrid>& table,
                         const std::optional<std::vector<std::uint64_t>>& lines) {
    TableCopy copy = make_table_copy(result, table, lines);
    return {std::move(handle),
            result.text,
            std::move(copy.tsv),
            std::move(copy.table),
            std::move(copy.lines),
            request,
            true};
}

} // namespace brivanta::ocr
