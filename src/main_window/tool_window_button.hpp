#pragma once

#include <string>

#include "toolbar/theme.hpp"
#include "ui/element.hpp"

// The 30 px text button of the main window's tool windows: the chosen one (a size, a primary
// action) on the accent colour, the others outlined.
namespace brivanta::main_window {

ui::Element tool_window_button(std::string label, bool selected, const theme::ThemePalette& palette);

}  // namespace brivanta::main_window
