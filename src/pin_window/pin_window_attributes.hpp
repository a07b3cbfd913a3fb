#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "platform/types.hpp"

// The native attributes a pin window (a static pin or a live one) changes itself: its chosen
// opacity and click-through. Both follow one rule: a click-through window shows at most 153
// (60 %), so that the user sees it is not reachable, while the window's `Brivanta.Pin.Opacity`
// keeps the chosen alpha, so that leaving click-through brings it back. Each change syncs the
// pin's shadow.
namespace brivanta::pin_window {

// The alpha shown for a chosen opacity (the property's value: 1..254 taken, anything else 255).
std::uint8_t pin_click_through_alpha(bool click_through, std::uint64_t stored_opacity);

// Stores `alpha` in `Brivanta.Pin.Opacity` and shows it by the rule above.
core::Result<void> set_pin_window_opacity(platform::NativeWindow window, std::uint8_t alpha);

// Turns click-through on or off and shows the stored opacity by the rule above.
core::Result<void> set_pin_window_click_through(platform::NativeWindow window, bool on);

// Whether clicks fall through the window now (false when it cannot be read).
bool is_pin_window_click_through(platform::NativeWindow window);

} // namespace brivanta::pin_window
