#pragma once

#include "pin_window/pin_action.hpp"
#include "pin_window/pin_view.hpp"

// `run_pin_action`: every command of a pin, whatever built it, with the common guards (a close
// or an output in progress, image processing, the interaction lock) and one notice per result.
namespace brivanta::pin_window {

void run_pin_action(PinView& view, PinAction action, ui::Window& window);

// True when the adjustment action would change nothing (reset of unadjusted content, a rotation
// by a multiple of four turns, a brightness step that stays where it is).
bool adjustment_action_is_noop(PinAction action, const pin::WireAdjustments& current);

} // namespace brivanta::pin_window
