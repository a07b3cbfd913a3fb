#pragma once

#include <string>
#include <vector>

#include "settings_window/settings_widgets.hpp"

// The binding box of the Hotkeys tab's command rows and of the quick actions' rows: the key caps
// of a binding, the prompt while it is being recorded, or the text of no binding; and the small
// square buttons beside it.
namespace brivanta::settings_window {

// `keys` empty: no binding, shown as `unset` (which may be empty).
ui::Element hotkey_field(const std::vector<std::string>& keys, bool recorded, float min_width, std::string unset,
                         const WidgetContext& widgets);

ui::Element square_button(const std::string& id, std::string label, std::string tooltip, const WidgetContext& widgets,
                          ControlAction action);

}  // namespace brivanta::settings_window
