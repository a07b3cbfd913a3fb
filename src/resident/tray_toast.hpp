#pragma once

#include "mailbox/quick_toast_request.hpp"
#include "platform/types.hpp"
#include "settings/settings_record.hpp"

namespace brivanta::resident {

// The toast's rectangle on a work area at a DPI (96 … 384): 20 px margins at 96 DPI, at most
// 400 × 76, in the work area's bottom-right corner.
platform::PhysicalRect quick_toast_rect(const platform::PhysicalRect& work_area, int dpi);

// Shows a completion notice for 1.5 s in the bottom-right corner of the work area of the screen
// nearest to the source rectangle: topmost, never activated, clicks pass through. A newer toast
// replaces the one shown.
void show_quick_toast(const mailbox::QuickToastRequest& request, settings::Theme theme);

}  // namespace brivanta::resident
