#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/bilingual_text.hpp"
#include "ocr/find/find_state.hpp"
#include "ocr/marks/text_mark_kind.hpp"

// What the find bar shows and reports, without drawing it: the action codes of its buttons and
// keys, the counter text, which buttons are enabled, the kind selector's label and the mark-kind
// state with its menu.
namespace brivanta::ocr {

// 0–3 choose a mark kind; the rest as named. The numbers travel between the bar and its window.
enum class FindAction : std::uint8_t {
    ChooseHighlight = 0,
    ChooseUnderline = 1,
    ChooseWave = 2,
    ChooseStrike = 3,
    Open = 4,
    Previous = 5,
    Next = 6,
    Select = 7,
    MarkAll = 8,
    ToggleKindMenu = 9,
    Close = 11,
    Nothing = 12,
};

// Kind choices form group 6, every other code c group c − 4.
std::uint8_t find_action_group(FindAction action);
// A press and a release belong to the same button: same group and, for kind choices, same code.
bool same_find_button(FindAction press, FindAction release);

struct FindKeyModifiers {
    bool control = false, alt = false, shift = false, platform = false, function = false;
};

// Ctrl+F opens; F3 / Shift+F3 next / previous; Enter / Shift+Enter the same while the query field
// has focus; Escape closes. Alt, the platform key or Fn always give `Nothing`. Key names are lower
// case ("f", "f3", "enter", "escape").
FindAction find_key_action(std::string_view key, FindKeyModifiers modifiers, bool query_focused);

// "1 / 3", "0 / 3", "1 / 600 (first 512)"; "暂不可操作" / "Temporarily unavailable" when unavailable.
core::BilingualText find_counter_text(const FindStatus& status);

struct FindButtonStates {
    bool previous = false, next = false, select = false, mark_all = false, kind_selector = false;
    bool close = true;
    friend bool operator==(const FindButtonStates&, const FindButtonStates&) = default;
};

// `marking_allowed` is the pins' switch; the capture window always allows marking.
FindButtonStates find_button_states(const FindStatus& status, bool marking_allowed);

// "类型：高亮 ▾" / "Type: Highlight ▾".
core::BilingualText find_kind_selector_label(TextMarkKind kind);

// The kind menu lays its entries two per row from this bar width on, else one per row.
inline constexpr double kKindMenuTwoColumnWidth = 220.0;
int kind_menu_columns(double bar_width);

// The chosen mark kind and whether its menu is open; the token is replaced on every change so a
// press captured before it is outdated.
struct MarkKindState {
    SharedFindToken token = new_find_token();
    TextMarkKind kind = TextMarkKind::Highlight;
    bool menu_open = false;
};

// Toggle flips the menu; another kind is chosen and closes the menu; the chosen kind closes an
// open menu. True when anything changed.
bool update_mark_kind_state(MarkKindState& state, FindAction action);

}  // namespace brivanta::ocr
