/*
 * Turns the property popup's content into logical window and root sizes, and answers from plain
 * values whether the popup may take focus or has to be placed again.
 */
#include "pin_window/chrome/pin_properties.hpp"

#include <algorithm>

namespace brivanta::pin_window {

core::SizeF pin_property_popup_content_size(std::uint8_t tool, bool large_panel, std::optional<core::SizeF> reported) {
    if (large_panel) return {300, 232};
    if (reported) return *reported;
    static constexpr float kWidths[] = {196, 152, 152, 240, 152};
    // Tool 7 picks kWidths[3], 240; the range check keeps the subtraction inside the five entries.
    const float width = tool >= 4 && tool <= 8 ? kWidths[tool - 4] : 240.0f;
    return {width, 48};
}

// The 24 is twice the margin used by pin_property_popup_layout, so the two must change together:
// 196 × 48 content needs a 220 × 72 window.
core::SizeF pin_property_popup_window_size(core::SizeF content) { return {content.width + 24, content.height + 24}; }

core::SizeF pin_property_popup_root_size(core::SizeF window) {
    return {std::max(window.width, 48.0f), std::max(window.height, 48.0f)};
}

bool popup_may_take_focus(const PopupFocusFacts& f) {
    if (f.guard_thread == 0) return false;
    return f.guard_process == f.current_process && f.popup_exists && f.owner_exists && f.both_on_guard_thread &&
           f.owner_is_root_owner && f.foreground_root_is_owner;
}

bool popup_needs_placement(const std::optional<core::DesktopRect>& current, const core::DesktopRect& wanted,
                           bool topmost_now, bool topmost_wanted) {
    return !current || *current != wanted || topmost_now != topmost_wanted;
}

}  // namespace brivanta::pin_window
