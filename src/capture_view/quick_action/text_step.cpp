/*
 * Turns a finished recognition into clipboard content and moves the quick action on. Each failed
 * check returns through report_quick_action_failure before the run advances, so the recipe stays
 * at this step. On success the status and history are updated first, then the run advances and the
 * next step starts.
 */
#include "capture_view/quick_action/text_step.hpp"

#include <algorithm>

#include "capture_view/capture_history.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/quick_action/quick_action_run.hpp"
#include "core/utf8.hpp"
#include "ocr/table/copy_payload.hpp"
#include "ocr/table/export.hpp"

namespace brivanta::capture_view {

namespace {

// Only ASCII white space counts, so a text of full-width spaces is not blank. An empty text is,
// because all_of holds for an empty range.
bool is_blank(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; });
}

std::string with_note(std::string text, const std::optional<core::BilingualText>& note, bool english) {
    if (note) text += (english ? "; " : "；") + (english ? note->en : note->zh);
    return text;
}

}  // namespace

// Counts the bytes that start a UTF-8 character: "二维码A" has 10 bytes and gives 4. Spaces and line
// breaks count too.
core::BilingualText copied_characters_notice(std::string_view text) {
    const auto count = std::to_string(std::ranges::count_if(text, [](char c) { return !core::is_utf8_continuation(c); }));
    return {"已复制 " + count + " 字", "Copied " + count + " chars"};
}

void copy_table_quick_action(CaptureView& view, CaptureHost& host, std::uint8_t step, RecognitionOutcome outcome) {
    if (!outcome) return report_quick_action_failure(view, host, outcome.error().message());
    const auto& result = outcome->result;
    if (is_blank(result.text)) return report_quick_action_failure(view, host, {"未识别到文字", "No text recognized"});
    core::Result<void> copied = core::ok();
    core::BilingualText notice = copied_characters_notice(result.text);
    if (step != 5) {
        copied = host.copy_text(result.text);
    } else {
        // The grid counts only when it is valid and its lines name lines of this result in order.
        const auto table = ocr::make_table_copy(result, outcome->table, outcome->table_lines);
        const auto html = table.table ? ocr::table_to_html_fragment(*table.table) : std::nullopt;
        if (!table.tsv || !table.table || !html) {
            // A note from the recognition takes precedence over the general text. Nothing has been
            // copied at this point.
            return report_quick_action_failure(
                view, host, outcome->note.value_or(core::BilingualText{"未找到可靠表格，已显示文字", "No reliable table; text shown"}));
        }
        // Edges include both outer borders, so there is one more edge than cells: 4 row edges and
        // 3 column edges give "3×2".
        const auto rows = std::to_string(table.table->row_edges.size() - 1);
        const auto columns = std::to_string(table.table->column_edges.size() - 1);
        notice = {with_note("已复制表格 " + rows + "×" + columns, outcome->note, false),
                  with_note("Copied " + rows + "×" + columns + " table", outcome->note, true)};
        copied = host.copy_text_and_html(*table.tsv, *html);
    }
    if (!copied) return report_quick_action_failure(view, host, copied.error().message());
    set_status(view, notice);
    record_text_step_history(view, host);
    advance_quick_action(view);
    host.redraw();
    run_capture_quick_action(view, host);
}

}  // namespace brivanta::capture_view
