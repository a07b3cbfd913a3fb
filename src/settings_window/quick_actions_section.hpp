#pragma once

#include <functional>
#include <optional>
#include <string>

#include "settings_window/quick_actions_list.hpp"
#include "settings_window/settings_widgets.hpp"

// The Quick actions section at the end of the Hotkeys tab: one row per action with its name,
// recipe, the switch that enables it, its hotkey box with Clear, the Tray chip, Edit and Reset or
// Delete; then Add, the hint and the edit card when one is open.
namespace brivanta::settings_window {

// What the rows' controls ask for; each is given the action's id.
struct QuickActionRowActions {
    std::function<void(const std::string& id, QuickActionsList::Flag, ui::Window&)> toggle;
    std::function<void(const std::string& id, ui::Window&)> record;
    std::function<void(const std::string& id, ui::Window&)> clear_hotkey;
    // None: Add.
    std::function<void(std::optional<std::string> id, ui::Window&)> edit;
    std::function<void(const std::string& id, ui::Window&)> reset_or_delete;
};

// `recording` names the action whose hotkey is being recorded.
ui::Element quick_actions_section(const QuickActionsList& list, const std::optional<std::string>& recording,
                                  const WidgetContext& widgets, const QuickActionRowActions& actions,
                                  std::optional<ui::Element> card);

// The Capture tab's On finish row: the four templates of the finish action.
ui::Element finish_action_row(QuickActionsList& list, const WidgetContext& widgets, const ControlAction& changed);

}  // namespace brivanta::settings_window
