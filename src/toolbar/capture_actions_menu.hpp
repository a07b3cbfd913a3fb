#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "toolbar/capture_action.hpp"
#include "toolbar/toolbar_icons.hpp"

// The capture window's commands beside its drawing tools, as titled sections of the more popup's
// actions tab.
namespace brivanta::toolbar {

struct ActionMenuEntry {
    CaptureAction action = 0;
    std::string_view id;
    std::string label;
    std::optional<std::string> shortcut;
    std::optional<std::string> tooltip;
    ToolbarIcon icon = ToolbarIcon{0};
};

struct ActionMenuSection {
    std::string title;
    std::vector<ActionMenuEntry> entries;
};

// Labels in the interface language at the time of the call.
std::vector<ActionMenuSection> capture_action_menu(bool pin_edit, bool edited_image);

}  // namespace brivanta::toolbar
