#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "toolbar/theme.hpp"
#include "toolbar/toolbar_icons.hpp"
#include "ui/element.hpp"

// The small building blocks of the toolbars, property bar and popups. Each takes its content, a
// state and the palette, and returns one element; callers attach clicks, tooltips and ids where a
// block does not.
namespace brivanta::toolbar {

using theme::ThemePalette;

// A named element changes as `e = ui::Element(std::move(e).bg(...))`: a setter hands back the
// element itself, and assigning that straight back would move the element onto itself, which
// empties its child list.

// Button state word: bit 0 active, bit 8 pressed or open, bit 16 disabled, bit 24 danger.
namespace button_flag {
inline constexpr std::uint32_t kActive = 1u << 0;
inline constexpr std::uint32_t kOpen = 1u << 8;
inline constexpr std::uint32_t kDisabled = 1u << 16;
inline constexpr std::uint32_t kDanger = 1u << 24;
}  // namespace button_flag

// A click handler that runs `f` (when set).
ui::ClickHandler click_runs(std::function<void()> f);

// A 0xRRGGBBAA palette word.
ui::Rgba rgba_word(std::uint32_t word);

// "title · detail" shows the detail muted; the first " · " splits.
ui::Element tooltip_text_chip(std::string_view text, const ThemePalette& palette);
struct RichTooltip {
    std::string title;
    std::optional<std::string> shortcut;
    std::optional<std::string> description;
};
ui::Element tooltip_card(const RichTooltip& tip, const ThemePalette& palette);

ui::Element section_header_label(std::string text, const ThemePalette& palette);
ui::Element toolbar_separator(const ThemePalette& palette);
ui::Element menu_divider(const ThemePalette& palette);
ui::Element toggle_switch(bool on, const ThemePalette& palette);

ui::Element menu_row(std::string_view id, const ThemePalette& palette, std::string label,
                     std::optional<ui::Element> leading_icon, std::optional<ui::Element> trailing, bool selected,
                     bool enabled);
ui::Element popup_menu_row(std::string_view id, std::string label, std::optional<ui::Element> leading,
                           std::optional<ui::Element> trailing, std::uint32_t flags, const ThemePalette& palette,
                           const IconSource& icons);

ui::Element toolbar_icon_button(std::string_view id, ToolbarIcon icon, std::uint32_t flags, const ThemePalette& palette,
                                const IconSource& icons);
ui::Element option_strip(std::vector<ui::Element> children, const ThemePalette& palette);
ui::Element option_button(std::string_view id, ToolbarIcon icon, std::uint32_t flags, const ThemePalette& palette,
                          const IconSource& icons);
ui::Element choice_pill(std::string_view id, std::string text, bool selected, bool enabled, const ThemePalette& palette);

// A text chip 28 pixels high: `selected` on the selected word with accent text, else on the
// control word with a hover look; disabled at 40 % opacity and inert.
ui::Element preset_chip(std::string_view id, std::string label, bool selected, bool enabled, const ThemePalette& palette);
// A dialog button ("OK", "Cancel"): the primary one on the accent word.
ui::Element dialog_button(std::string_view id, std::string label, bool primary, const ThemePalette& palette);
// Muted 11.5-pixel text, or the danger word for an error.
ui::Element message_line(std::string text, bool error, const ThemePalette& palette);

ui::Element color_dot(std::uint32_t rgb, bool selected, const ThemePalette& palette);
ui::Element swatch_button(std::string_view id, std::uint32_t rgb, bool selected, const ThemePalette& palette);
// The colour of wedge `i` of the 42 wedges of the colour wheel.
std::uint32_t color_wheel_wedge_colour(int i);

ui::Element dropdown_trigger(std::string_view id, std::vector<ui::Element> content, std::uint32_t flags,
                             const ThemePalette& palette, const IconSource& icons);

}  // namespace brivanta::toolbar
