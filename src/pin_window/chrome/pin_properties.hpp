#pragma once

#include <cstdint>
#include <optional>

#include "core/geometry.hpp"

// The floating window that shows the current annotation tool's parameters next to an annotated
// pin: its size, and when it may take the keyboard without stealing activation from another
// program.
namespace brivanta::pin_window {

// The content's logical size: 300 × 232 for the large parameter panel, else what the panel
// reports, else 48 high and a width by tool (196, 152, 152, 240, 152 for tools 4 to 8; 240).
core::SizeF pin_property_popup_content_size(std::uint8_t tool, bool large_panel,
                                            std::optional<core::SizeF> reported);

// The window around it: 24 logical px more each way.
core::SizeF pin_property_popup_window_size(core::SizeF content);

// The root is never smaller than 48 × 48 logical px.
core::SizeF pin_property_popup_root_size(core::SizeF window);

// What the focus check reads of the display when the popup is to be focused.
struct PopupFocusFacts {
    std::uint32_t guard_thread = 0;  // 0: the guard was not valid when made
    std::uint32_t guard_process = 0;
    std::uint32_t current_process = 0;
    bool popup_exists = false;
    bool owner_exists = false;
    bool both_on_guard_thread = false;   // both windows still belong to the guard's thread and process
    bool owner_is_root_owner = false;    // of the popup and of itself
    bool foreground_root_is_owner = false;
};

// The popup takes the focus only while its own pin is the foreground window's root owner.
bool popup_may_take_focus(const PopupFocusFacts& facts);

// A re-placement touches the window only when its bounds or topmost state differ (an unreadable
// rectangle counts as different).
bool popup_needs_placement(const std::optional<core::DesktopRect>& current, const core::DesktopRect& wanted,
                           bool topmost_now, bool topmost_wanted);

}  // namespace brivanta::pin_window
