#pragma once

#include "settings_window/save_fields.hpp"
#include "settings_window/save_page.hpp"
#include "settings_window/settings_widgets.hpp"

// The Save tab over its model: the folder and template as they stand, the date, format, PNG
// compression and JPEG quality controls, and the bar of unapplied changes.
namespace brivanta::settings_window {

// `changed` runs after every action, to show the page's status and draw again.
ui::Element save_tab(SaveSettings& page, SaveFields& fields, ui::Window& frame_window, const WidgetContext& widgets,
                     const ControlAction& changed);

}  // namespace brivanta::settings_window
