#pragma once

#include "settings_window/quick_actions_list.hpp"
#include "settings_window/settings_widgets.hpp"

// The Quick actions section at the end of the Hotkeys tab: one row per action with its name,
// recipe and hotkey, the Tray chip, Reset or Delete, and the switch that enables it.
namespace brivanta::settings_window {

// `changed` runs after every action, to show the list's status and draw again.
ui::Element quick_actions_section(QuickActionsList& list, const WidgetContext& widgets, const ControlAction& changed);

// The Capture tab's On finish row: the four templates of the finish action.
ui::Element finish_action_row(QuickActionsList& list, const WidgetContext& widgets, const ControlAction& changed);

}  // namespace brivanta::settings_window
