/*
 * Applies opacity and click-through to a pin window. The chosen alpha lives in a window property,
 * and the shown alpha is derived from it whenever either attribute is set, with the shadow synced
 * last.
 */
#include "pin_window/pin_window_attributes.hpp"

#include "pin_window/pin_shadow.hpp"
#include "pin_window/pin_startup.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {

std::uint8_t pin_click_through_alpha(bool click_through, std::uint64_t stored_opacity) {
    // Here 0 and values above 254 mean opaque, so they become 255.
    const std::uint8_t opacity =
        stored_opacity >= 1 && stored_opacity <= 254 ? static_cast<std::uint8_t>(stored_opacity) : std::uint8_t{255};
    // Only the upper end is capped: with click-through on, 200 shows as 153 while 100 stays 100.
    return click_through && opacity > 152 ? std::uint8_t{153} : opacity;
}

core::Result<void> set_pin_window_opacity(platform::NativeWindow window, std::uint8_t alpha) {
    // The uncapped alpha is stored, so turning click-through off can restore it.
    BRIVANTA_TRY_VOID(platform::window_system().set_window_property(window, kPinOpacityProperty, alpha));
    BRIVANTA_TRY_VOID(platform::set_window_opacity(window, pin_click_through_alpha(is_pin_window_click_through(window), alpha)));
    sync_pin_shadow(window);
    return core::ok();
}

core::Result<void> set_pin_window_click_through(platform::NativeWindow window, bool on) {
    BRIVANTA_TRY_VOID(platform::set_window_click_through(window, on));
    // An unreadable property counts as 0, which the alpha rule turns into 255, or 153 under
    // click-through.
    const auto stored = platform::window_system().get_window_property(window, kPinOpacityProperty).value_or(0);
    BRIVANTA_TRY_VOID(platform::set_window_opacity(window, pin_click_through_alpha(on, stored)));
    sync_pin_shadow(window);
    return core::ok();
}

bool is_pin_window_click_through(platform::NativeWindow window) {
    return platform::window_is_click_through(window).value_or(false);
}

} // namespace brivanta::pin_window
