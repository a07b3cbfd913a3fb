/*
 * Finds the stored table that still fits the screen and copies it, by a press and release on the
 * control or by command. The lookups build on each other: anchors need a grid, and a grid needs
 * matching text. The gesture compares snapshots of key, reference, owner handle and press flag, so
 * a change between press and release stops the copy. The command looks the table up again itself
 * rather than relying on the gesture.
 */
#include "canvas/text_result/table_copy.hpp"

#include "settings/ui_language.hpp"

namespace brivanta::canvas {
namespace {

std::optional<std::string_view> matching(const std::optional<ResultTableState>& table, const ShownTextResult& shown) {
    // The comparison uses the session's result key; that it also equals the current capture key is
    // checked in current_table_text.
    if (!table || !shown.result_key) return std::nullopt;
    return matching_table_text(*table, *shown.result_key, shown.owner, shown.result, shown.panel_text);
}

}  // namespace

std::optional<std::string_view> current_table_text(const std::optional<ResultTableState>& table,
                                                   const ShownTextResult& shown) {
    if (!shown.plain_capture || shown.long_clip || !shown.result || !shown.result_key || !shown.current_key ||
        !render::capture_key_whole_equals(*shown.result_key, *shown.current_key))
        return std::nullopt;
    return matching(table, shown);
}

const ocr::TableGrid* current_table_grid(const std::optional<ResultTableState>& table, const ShownTextResult& shown) {
    if (!current_table_text(table, shown) || !matching(table, shown) || !table->grid) return nullptr;
    // The pointer leads into the caller's table, so it must not be kept once that table is
    // replaced or reset.
    return &*table->grid;
}

const std::vector<std::uint64_t>* current_table_anchors(const std::optional<ResultTableState>& table,
                                                        const ShownTextResult& shown) {
    // A grid can be present without anchors, because recognition may give no covered lines; null
    // here does not mean there is no table.
    if (!current_table_grid(table, shown) || !table->anchors) return nullptr;
    return &*table->anchors;
}

bool reference_names_shown(const ResultReference& reference, const void* shown_result,
                           std::optional<std::uint64_t> edit_owner) {
    if (!shown_result || reference.result != shown_result) return false;
    // While an edit is open only a kind 1 reference with its owner fits, and without one only kind
    // 0. A command made before the edit opened or closed is therefore refused.
    if (edit_owner) return reference.kind == 1 && reference.owner == *edit_owner;
    return reference.kind == 0;
}

std::optional<TableCopySnapshot> make_table_copy_snapshot(const std::optional<render::CaptureContentKey>& current_key,
                                                          const ResultReference& reference, const void* owner_handle,
                                                          bool press) {
    if (!current_key) return std::nullopt;
    return TableCopySnapshot{*current_key, reference, owner_handle, press};
}

bool table_copy_snapshot_equals(const TableCopySnapshot& a, const TableCopySnapshot& b) {
    return render::capture_key_whole_equals(a.key, b.key) && a.reference == b.reference &&
           a.owner_handle == b.owner_handle && a.press == b.press;
}

std::optional<TableCopyPress> table_copy_press(const TableCopyPressFacts& facts,
                                               const std::optional<TableCopySnapshot>& first,
                                               const std::optional<TableCopySnapshot>& second, ControlClick click) {
    // Both snapshots are tested for presence before they are dereferenced. As they must be equal,
    // it makes no difference which one the record keeps.
    if (!facts.settled || facts.recognition_running || !facts.window_holds_capture || !facts.primary_down ||
        !facts.on_control || !facts.grid_exists || !first || !second || !table_copy_snapshot_equals(*first, *second))
        return std::nullopt;
    return TableCopyPress{*first, click};
}

bool table_copy_release(std::optional<TableCopyPress>& press, const ControlClick& release,
                        const std::optional<TableCopySnapshot>& fresh) {
    // The record is taken before any test, so a release that does not match also ends the gesture
    // and a second release finds nothing. The fresh snapshot must carry the same press flag as the
    // stored one, or the comparison fails.
    const auto taken = std::exchange(press, std::nullopt);
    return taken && taken->click == release && fresh && table_copy_snapshot_equals(taken->snapshot, *fresh);
}

TableCopyResult copy_result_table(const TableCopyRequest& request, const std::optional<ResultTableState>& table,
                                  const ShownTextResult& shown, const TableCopiers& copiers, std::string& status,
                                  std::ostream& diagnostics) {
    if (!request.plain_settled) return TableCopyResult::not_handled;
    // Neither of these early exits touches the status, so the message on screen stays; the two
    // results let the caller tell a view that is not settled from a command that no longer
    // applies.
    if (request.mouse_captured || !request.reference_matches || !request.input_ready) return TableCopyResult::nothing;
    const auto tsv = current_table_text(table, shown);
    if (!tsv) {
        status = settings::pick_ui_text("没有识别出完整表格，或正文已修改", "No complete table, or the text was edited");
        return TableCopyResult::no_table;
    }
    const auto* grid = current_table_grid(table, shown);
    // The text view and the grid pointer both refer to the stored table, which must stay unchanged
    // while the copier runs.
    auto copied = grid ? copiers.table(*grid, *tsv) : copiers.text(*tsv);
    if (!copied) {
        // The detailed error goes to the diagnostics stream, while the user sees a short retry
        // message. The table is read-only here, so a failed copy leaves it available for another
        // try.
        diagnostics << copied.error().message().zh << '\n';
        status = settings::pick_ui_text("表格复制失败；结果已保留，请重试", "Table copy failed; result kept, retry");
        return TableCopyResult::failed;
    }
    if (tsv->empty()) {
        status = settings::pick_ui_text("没有可复制的表格", "No table to copy");
        return TableCopyResult::empty;
    }
    status = settings::pick_ui_text("表格已复制", "Table copied");
    return TableCopyResult::copied;
}

}  // namespace brivanta::canvas
