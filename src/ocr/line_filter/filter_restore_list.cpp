/*
 * Turns excluded line indexes into restore rows, each pairing a line's text with the action that
 * brings it back, and builds the two bilingual button labels.
 */
#include "ocr/line_filter/filter_restore_list.hpp"

#include "core/utf8.hpp"

namespace brivanta::ocr {

std::vector<FilterRestoreRow> filter_restore_rows(std::span<const std::uint64_t> excluded, std::string_view display_text,
                                                  std::span<const TextRange> spans) {
    std::vector<FilterRestoreRow> rows;
    for (const std::uint64_t line : excluded) {
        FilterRestoreRow row{line, {}, "ocr-filter-restore" + std::to_string(line),
                             {FilterActionType::RestoreOne, false, line}};
        // An index past the spans, or a span that is reversed, too long or splits a UTF-8
        // character, leaves the text empty. The row is still added, so that line can be restored
        // too.
        if (line < spans.size()) {
            const auto& span = spans[line];
            if (span.start <= span.end && span.end <= display_text.size() &&
                core::is_utf8_boundary(display_text, span.start) && core::is_utf8_boundary(display_text, span.end))
                row.text = std::string(display_text.substr(span.start, span.end - span.start));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

core::BilingualText filter_restore_label() { return {"恢复", "Restore"}; }

core::BilingualText filter_exclude_label(std::uint64_t selected) {
    const auto n = std::to_string(selected);
    return {"排除所选 " + n, "Exclude " + n};
}

}  // namespace brivanta::ocr
