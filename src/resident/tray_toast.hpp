#pragma once

#include "resident/tray_request.hpp"
#include "settings/settings_record.hpp"

namespace brivanta::resident {

// Shows a completion notice for 1.5 s in the bottom-right corner of the work area of the screen
// nearest to the source rectangle: topmost, never activated, clicks pass through. A newer toast
// replaces the one shown.
void show_quick_toast(const QuickToastRequest& request, settings::Theme theme);

}  // namespace brivanta::resident
