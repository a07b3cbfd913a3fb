/*
 * Works out what the find bar shows and which action a key stands for, keeping no state of its
 * own. The numeric values of FindAction matter here: codes 0 to 3 double as TextMarkKind values,
 * and the others map to button groups by subtraction. The one function that changes anything is
 * update_mark_kind_state, which edits the caller's MarkKindState.
 */
#include "ocr/find/find_bar_model.hpp"

#include <string>

namespace brivanta::ocr {

std::uint8_t find_action_group(FindAction action) {
    const auto code = static_cast<std::uint8_t>(action);
    // Open (4) gives group 0, ToggleKindMenu (9) gives 5 and Close (11) gives 7; no action has
    // code 10, so group 6 is free for the kind choices.
    return code < 4 ? 6 : static_cast<std::uint8_t>(code - 4);
}

bool same_find_button(FindAction press, FindAction release) {
    if (find_action_group(press) != find_action_group(release)) return false;
    // From code 4 up, equal groups already mean equal codes; the kind choices share one group and
    // need the exact comparison.
    return static_cast<std::uint8_t>(press) >= 4 || press == release;
}

FindAction find_key_action(std::string_view key, FindKeyModifiers m, bool query_focused) {
    if (m.alt || m.platform || m.function) return FindAction::Nothing;
    if (key == "f" && m.control && !m.shift) return FindAction::Open;
    if (key == "f3" && !m.control) return m.shift ? FindAction::Previous : FindAction::Next;
    if (key == "enter" && !m.control && query_focused) return m.shift ? FindAction::Previous : FindAction::Next;
    if (key == "escape" && !m.control && !m.shift) return FindAction::Close;
    return FindAction::Nothing;
}

core::BilingualText find_counter_text(const FindStatus& status) {
    if (!status.available) return {"暂不可操作", "Temporarily unavailable"};
    const std::string counter =
        std::to_string(status.has_current ? status.current_number : 0) + " / " + std::to_string(status.total);
    if (!status.truncated()) return {counter, counter};
    return {counter + "（仅前512项）", counter + " (first 512)"};
}

FindButtonStates find_button_states(const FindStatus& status, bool marking_allowed) {
    if (!status.available) return {};
    // Stepping and mark-all differ on a truncated list: with 600 matches of which 512 are stored,
    // previous and next stay enabled while mark_all is off.
    const bool stored = status.stored > 0;
    return {.previous = stored,
            .next = stored,
            .select = status.has_current,
            .mark_all = status.total > 0 && !status.truncated() && marking_allowed,
            .kind_selector = true,
            .close = true};
}

core::BilingualText find_kind_selector_label(TextMarkKind kind) {
    const auto name = text_mark_kind_name(kind);
    return {"类型：" + name.zh + " ▾", "Type: " + name.en + " ▾"};
}

int kind_menu_columns(double bar_width) { return bar_width < kKindMenuTwoColumnWidth ? 1 : 2; }

bool update_mark_kind_state(MarkKindState& state, FindAction action) {
    const auto code = static_cast<std::uint8_t>(action);
    if (action == FindAction::ToggleKindMenu) {
        state.menu_open = !state.menu_open;
    } else if (code <= 3 && static_cast<TextMarkKind>(code) != state.kind) {
        state.kind = static_cast<TextMarkKind>(code);
        state.menu_open = false;
    } else if (code <= 3 && state.menu_open) {
        state.menu_open = false;
    } else {
        // The current kind chosen with the menu closed, or an unrelated action, keeps the token,
        // so presses already captured stay valid.
        return false;
    }
    state.token = new_find_token();
    return true;
}

}  // namespace brivanta::ocr
