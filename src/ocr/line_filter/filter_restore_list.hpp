#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/bilingual_text.hpp"
#include "ocr/ocr_line_filter_state.hpp"

// The rows of the line filter's restore list, one per hidden line, and the actions the filter
// popup's buttons and keys carry. The panel lays them out; these are the values it shows.
namespace brivanta::ocr {

enum class FilterActionType : std::uint8_t { SetAuto = 0, ExcludeSelected = 1, RestoreOne = 2, RestoreAll = 3, Undo = 4 };

struct FilterAction {
    FilterActionType type = FilterActionType::ExcludeSelected;
    bool on = false;           // SetAuto
    std::uint64_t line = 0;    // RestoreOne
    friend bool operator==(const FilterAction&, const FilterAction&) = default;
};

struct FilterRestoreRow {
    std::uint64_t line = 0;
    // The line's display text; empty when its span is missing or cuts a character.
    std::string text;
    // "ocr-filter-restore" and the line index, unique per row.
    std::string element_id;
    FilterAction action;
};

// One row per excluded line, ascending.
std::vector<FilterRestoreRow> filter_restore_rows(std::span<const std::uint64_t> excluded, std::string_view display_text,
                                                  std::span<const TextRange> spans);

// "恢复" / "Restore".
core::BilingualText filter_restore_label();
// "排除所选 3" / "Exclude 3".
core::BilingualText filter_exclude_label(std::uint64_t selected);

}  // namespace brivanta::ocr
