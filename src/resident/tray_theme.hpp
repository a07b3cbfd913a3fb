#pragma once

#include <string_view>

#include "settings/settings_record.hpp"

// Light or dark for what the resident shows beside the tray: its menu's icons and the quick
// toasts. One answer for both, so they never disagree about the desktop.
namespace brivanta::resident {

// Dark for the dark theme, light for the light one; following the system, the desktop's
// appearance (`ui::system_appearance`).
bool tray_theme_is_dark(settings::Theme theme);

// The colour the menu's icons are drawn in: light grey on a dark menu, dark grey on a light one.
std::string_view tray_menu_icon_color(bool dark);

}  // namespace brivanta::resident
