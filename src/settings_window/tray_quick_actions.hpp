#pragma once

#include <string>
#include <vector>

#include "settings/quick_action.hpp"
#include "toolbar/toolbar_icons.hpp"

// The quick actions the tray popup lists: the enabled ones marked for the tray.
namespace brivanta::settings_window {

struct TrayQuickAction {
    std::string title;
    toolbar::ToolbarIcon icon{};
    // The hotkey's key names joined by "+", or "无快捷键" / "No hotkey".
    std::string hotkey_text;
    friend bool operator==(const TrayQuickAction&, const TrayQuickAction&) = default;
};

// In list order; the icon follows the last filled step (the region when none is filled).
std::vector<TrayQuickAction> tray_quick_action_entries(const std::vector<settings::QuickAction>& list);

}  // namespace brivanta::settings_window
