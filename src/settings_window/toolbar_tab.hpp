#pragma once

#include <string>

#include "settings_window/settings_widgets.hpp"
#include "toolbar/toolbar_config.hpp"

// The Toolbar tab: the layout choice, the toolbar's buttons in order with their remove buttons,
// and the buttons that can still be added. Every change is saved to toolbar.json at once by the
// toolbar's own model; new captures and reopened pin toolbars read it.
namespace brivanta::settings_window {

// A group's key ("group-shape"…) or the tool's stored name.
std::string toolbar_slot_key(toolbar::ToolbarSlot slot);

// `changed` runs after every edit, to show the model's status and draw again.
ui::Element toolbar_tab(toolbar::ToolbarSettings& model, const WidgetContext& widgets, const ControlAction& changed);

}  // namespace brivanta::settings_window
