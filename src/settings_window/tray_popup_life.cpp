/*
 * Filters window events through one-way latches: an activation seen before the popup is shown
 * leaves no trace, so a later deactivation dismisses only a popup that was active while shown.
 */
#include "settings_window/tray_popup_life.hpp"

namespace brivanta::settings_window {

bool TrayPopupLife::take_first_render() {
    if (first_render_reported_) return false;
    first_render_reported_ = true;
    return true;
}

std::optional<std::string_view> TrayPopupLife::activation_changed(bool active) {
    if (!shown_) return std::nullopt;
    if (active) {
        was_active_ = true;
        return std::nullopt;
    }
    if (was_active_) return kDismissedByDeactivation;
    return std::nullopt;
}

}  // namespace brivanta::settings_window
