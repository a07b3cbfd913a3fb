/*
 * Keeps a recognised table beside the shown text and answers how the two fit together. A grid is
 * checked once when it is taken in; later readers get it through one currency check, which fails
 * after an edit or when the result is stale. From the covered lines comes a mask with one flag per
 * line, and the mask decides where the table replaces paragraphs in the copied text.
 */
#include "capture_view/recognition/capture_ocr_table.hpp"

#include <algorithm>
#include <utility>

#include "annotation/object.hpp"
#include "canvas/text_result/result_table.hpp"
#include "capture_view/recognition/ocr_result_layer.hpp"
#include "ocr/table/export.hpp"

namespace brivanta::capture_view {

std::optional<OcrShownTable> checked_shown_table(const ocr::OcrResult& result, std::optional<ocr::TableGrid> grid,
                                                 std::optional<std::vector<std::uint64_t>> lines) {
    if (!grid || !ocr::validate_table_grid(*grid)) return std::nullopt;
    // Missing lines are accepted and mean that the table covers the whole result; given lines must
    // fit the result's line count.
    if (lines && !canvas::table_anchors_usable(*lines, result.lines.size())) return std::nullopt;
    return OcrShownTable{std::move(*grid), std::move(lines)};
}

const OcrShownTable* current_capture_ocr_table(const CaptureView& view) {
    const auto* state = view.recognised.ocr();
    // Edited text hides the table even if the result is current, since its line numbers refer to
    // the recognised text.
    if (!state || !state->shown.grid || state->full_text.edited_text() || !ocr_result_is_current(view)) return nullptr;
    return &*state->shown.grid;
}

std::vector<bool> table_covered_text_mask(const CaptureView& view, std::size_t line_count) {
    const auto* table = current_capture_ocr_table(view);
    if (!table) return std::vector<bool>(line_count, false);
    if (!table->covered_lines) return std::vector<bool>(line_count, true);
    std::vector<bool> mask(line_count, false);
    for (const auto line : *table->covered_lines) {
        if (line < line_count) mask[line] = true;
    }
    return mask;
}

bool table_lies_in_text(const CaptureView& view) {
    const auto* table = current_capture_ocr_table(view);
    // A table without listed lines covers everything, so it cannot lie inside text.
    if (!table || !table->covered_lines) return false;
    const auto mask = table_covered_text_mask(view, view.recognised.ocr()->shown.line_spans.size());
    return std::ranges::find(mask, false) != mask.end();
}

std::optional<std::string> ocr_text_with_table_tsv(const CaptureView& view) {
    const auto* table = current_capture_ocr_table(view);
    if (!table) return std::nullopt;
    auto tsv = ocr::table_to_tsv(table->grid);
    if (!tsv) return std::nullopt;
    const auto& shown = view.recognised.ocr()->shown;
    const auto mask = table_covered_text_mask(view, shown.line_spans.size());
    std::string text;
    bool table_written = false;
    const auto add = [&text](std::string_view piece) {
        if (!text.empty()) text += '\n';
        text += piece;
    };
    for (const auto& paragraph : shown.paragraphs) {
        std::size_t covered = 0;
        for (std::size_t l = paragraph.first_line; l < paragraph.end_line && l < mask.size(); ++l) {
            if (mask[l]) ++covered;
        }
        if (covered > 0 && !std::exchange(table_written, true)) add(*tsv);
        // Only a fully covered paragraph is left out. With two of three lines covered the table is
        // written and the paragraph's whole text follows it.
        if (covered == paragraph.end_line - paragraph.first_line) continue;
        if (!annotation::text_is_blank(paragraph.text)) add(paragraph.text);
    }
    // No paragraph held a covered line, so the table goes at the end rather than being lost.
    if (!table_written) add(*tsv);
    return text;
}

bool pick_table_cell(CaptureView& view, std::size_t index) {
    auto* state = view.recognised.ocr();
    if (!state || !state->shown.grid || index >= state->shown.grid->grid.cells.size()) return false;
    // Picking cell 3 and then 3 again clears the pick; picking 5 after 3 moves it. The pick is a
    // bare index, so it means something only for this grid.
    state->selected_cell = state->selected_cell == index ? std::nullopt : std::optional<std::size_t>(index);
    return true;
}

}  // namespace brivanta::capture_view
