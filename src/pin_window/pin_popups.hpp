#pragma once

#include "pin_window/pin_view.hpp"

// What a pin closes of its own when it goes out of sight (hidden, made click-through, closing):
// X11 does not hide an owned window with its owner, so each is closed here.
namespace brivanta::pin_window {

// Closes the pin menu, the property popup and the annotation toolbar (with its property bar and
// tool picker), and leaves annotation mode.
void dismiss_pin_popups(PinView& view);

} // namespace brivanta::pin_window
