#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.hpp"
#include "translate/translation_cells.hpp"

// Tab-separated table text (quoted fields with doubled quotes, as spreadsheets write it) taken
// apart into cells for translation and put back together around the translated cells.
namespace brivanta::translate {

struct CellReference {
    std::string id;
    bool quoted = false;
};
// A tab, "\n", "\r" or "\r\n", exactly as it stood.
struct Separator {
    std::string text;
};
using TableLayoutItem = std::variant<CellReference, Separator>;

struct TableTranslation {
    std::vector<TableLayoutItem> layout;
    std::vector<TranslationCell> cells;  // in the order of their references
};

// Cells "c0", "c1", … in text order; none when the text is not valid tab-separated text.
std::optional<TableTranslation> read_table_text(std::string_view text);

// The table text rebuilt around the translated cells of `reply`, or `protection_failed_error`.
core::Result<std::string> finish_table_translation(const TableTranslation& table, std::string_view reply);

}  // namespace brivanta::translate
