#pragma once

#include "pin_window/chrome/pin_menu.hpp"
#include "ui/element.hpp"

// The pin menu drawn: the root panel and the open submenu as element trees in the theme's
// colours, each row wired back to the menu's state machine.
namespace brivanta::pin_window {

struct PinMenuPalette {
    ui::Rgba background;
    ui::Rgba text;
    ui::Rgba secondary;  // shortcut text and the submenu arrow
    ui::Rgba border;     // panel border and separator line
    ui::Rgba hover;      // row under the pointer
    ui::Rgba focus;      // focused row, group row of the open page
    ui::Rgba check;
};

PinMenuPalette pin_menu_palette(bool light_theme);

// The element tree of one frame. The availability flags are asked of the pin view first.
ui::Element render_pin_menu(PinMenu& menu, bool light_theme);

}  // namespace brivanta::pin_window
