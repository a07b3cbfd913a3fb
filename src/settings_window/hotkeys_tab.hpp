#pragma once

#include <functional>

#include "settings/app_command.hpp"
#include "settings_window/hotkey_page.hpp"
#include "settings_window/settings_widgets.hpp"

// The Hotkeys tab: one row per command in the sections of their categories, each with the binding
// field that starts a recording, and the clear and reset buttons.
namespace brivanta::settings_window {

struct HotkeysTabActions {
    std::function<void(settings::AppCommand, ui::Window&)> record;
    std::function<void(settings::AppCommand, ui::Window&)> clear;
    std::function<void(settings::AppCommand, ui::Window&)> reset;
};

// "hotkey-record" for region capture, "pin-hotkey-record" for the clipboard pin, else
// "hotkey-" + command id + "-record"; the same with "clear" and "reset".
std::string hotkey_control_id(settings::AppCommand command, std::string_view what);

// `quick_actions` ends the tab: the section of the quick actions.
ui::Element hotkeys_tab(const HotkeyPage& page, const WidgetContext& widgets, const HotkeysTabActions& actions,
                        ui::Element quick_actions);

}  // namespace brivanta::settings_window
