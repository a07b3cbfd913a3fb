#pragma once

#include "settings/settings_record.hpp"
#include "settings_window/settings_widgets.hpp"

// The Help page: the shortcut catalogue the capture window's help overlay also shows, with the
// global hotkeys as they are bound now.
namespace brivanta::settings_window {

ui::Element help_page(const settings::Settings& stored, const WidgetContext& widgets);

}  // namespace brivanta::settings_window
