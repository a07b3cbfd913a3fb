#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pin_window/pin_action.hpp"
#include "pin_window/pin_host.hpp"

// The rows of the pin menu: the root list with its three group rows and the image, display and
// recognize pages, with check marks, shortcuts, availability and tooltips resolved for one build.
namespace brivanta::pin_window {

// 0 is the root list; as the open page it means "no submenu".
enum class PinMenuPage : std::uint8_t { root = 0, image = 1, display = 2, recognize = 3 };

// The pin state the menu shows, handed over by the pin view each time the menu opens.
using PinMenuState = PinMenuSnapshot;

// What the rows ask of the pin view at build time. `readable` is false once the pin view is gone:
// the four availability flags then read off.
struct PinMenuContext {
    bool readable = true;
    bool annotation_mode = false;
    bool annotations_shown = false;
    bool selection_can_mark = false;
    bool selection_can_clear = false;
    bool lines_can_join = false;
    bool table_can_copy = false;
};

// The context of a render from the pin's snapshot now.
PinMenuContext pin_menu_context(const PinMenuSnapshot& snapshot);

struct PinMenuItem {
    PinAction action;
    std::string label;
    std::string shortcut;  // empty: none shown, and no shortcut margin
    bool checked = false;
    bool enabled = true;
    std::string tooltip;   // empty: none
};

struct PinMenuRow {
    enum class Kind : std::uint8_t { item, group, separator };
    Kind kind = Kind::separator;
    std::uint64_t item_index = 0;  // position in the page's item list (items)
    PinMenuItem item;              // items
    PinMenuPage group = PinMenuPage::root;  // group rows

    bool is_item() const { return kind == Kind::item; }
    bool is_group() const { return kind == Kind::group; }
};

// The rows of one page from the snapshot and the context, labels in the interface language.
std::vector<PinMenuRow> build_pin_menu_rows(PinMenuPage page, const PinMenuState& snapshot,
                                            const PinMenuContext& context);

// One flag per row: separators false, group rows true, item rows true unless their availability
// flag is off (join lines, copy table, mark styles, clear selection).
std::vector<bool> pin_menu_focusable_rows(std::span<const PinMenuRow> rows);

// The label of a group row.
std::string pin_menu_group_label(PinMenuPage page);

// Whether an action's row follows an availability flag that is currently off.
bool pin_menu_action_unavailable(PinAction action, const PinMenuContext& context);

}  // namespace brivanta::pin_window
