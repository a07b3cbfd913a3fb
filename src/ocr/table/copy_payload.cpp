/*
 * Checks a table and its optional line list, converts the table to text, and answers any failure
 * with an empty TableCopy rather than an error.
 */
#include "ocr/table/copy_payload.hpp"

#include "ocr/table/export.hpp"

namespace brivanta::ocr {

TableCopy make_table_copy(const OcrResult& result, const std::optional<TableGrid>& table,
                          const std::optional<std::vector<std::uint64_t>>& lines) {
    if (!table || !validate_table_grid(*table)) return {};
    if (lines) {
        if (lines->empty()) return {};
        for (std::size_t i = 0; i < lines->size(); ++i) {
            // A list such as 2, 5, 5 fails here, because a repeated index is not an increase.
            if ((*lines)[i] >= result.lines.size() || (i > 0 && (*lines)[i - 1] >= (*lines)[i]))
                return {};
        }
    }
    auto tsv = table_to_tsv(*table);
    if (!tsv) return {};
    return {std::move(tsv), table, lines};
}

} // namespace brivanta::ocr
