/*
 * Decides whether the text overlay may open and whether a stored table survives a change of
 * capture key or panel text. Each check compares whole keys as well as the text. Rekeying edits
 * the caller's table and session in place, while the full-text toggle takes the table by value and
 * hands it back or returns none.
 */
#include "canvas/text_result/result_rekey.hpp"

namespace brivanta::canvas {

bool text_overlay_may_open(const ShownTextResult& shown, const render::CaptureContentKey& result_key,
                           std::string_view result_text) {
    return shown.plain_capture && !shown.long_clip && shown.current_key &&
           render::capture_key_whole_equals(*shown.current_key, result_key) && shown.result &&
           shown.panel_text == result_text;
}

core::BilingualText text_overlay_hint() {
    return {"拖选文字，空白处拖框选整行；Shift+方向扩选；H/U/W/D 标记，Delete 排除，Ctrl+C 原文，Enter 图片",
            "Drag text to select, drag from blank for lines; Shift+arrows extends; H/U/W/D marks, Delete excludes, "
            "Ctrl+C text, Enter image"};
}

bool rekey_shown_result(TextResultSession& session, std::optional<AutoCopyRetry>& auto_copy,
                        std::optional<ResultTableState>& table, const render::CaptureContentKey& new_key,
                        std::uint64_t owner, const void* shown_result, std::optional<std::string_view> panel_text) {
    auto_copy.reset();
    // The table is judged against the old key, so this must run before the reset below puts the
    // new key in place. With no old key the table is left untouched.
    if (const auto& old_key = session.result_key()) {
        const bool follows = panel_text && table && render::capture_key_whole_equals(table->key, *old_key) &&
                             table->owner == owner && table->result == shown_result && table->text == *panel_text;
        if (follows) {
            table->key = new_key;
            table->owner = owner;
        } else {
            table.reset();
        }
    }
    const bool withdrawn = session.reset(new_key);
    session.owner = owner;
    return withdrawn;
}

std::optional<ResultTableState> table_after_toggle(std::optional<ResultTableState> set_aside,
                                                   const TableToggleFacts& f) {
    if (!set_aside || !f.panel_text || !f.current_key || !f.result_key) return std::nullopt;
    // The stamp ties the table to this very toggle: with stamp 4 and a counter going from 4 to 5
    // it comes back stamped 5, ready to match the next toggle, while stamp 3 is refused. A counter
    // that did not advance also loses the table.
    const bool belongs = render::capture_key_whole_equals(*f.result_key, set_aside->key) &&
                         render::capture_key_whole_equals(*f.current_key, set_aside->key) &&
                         set_aside->owner == f.owner && f.counter_before < f.counter_after &&
                         set_aside->stamp == f.counter_before && set_aside->text == *f.panel_text;
    if (!belongs) return std::nullopt;
    set_aside->stamp = f.counter_after;
    return set_aside;
}

}  // namespace brivanta::canvas
