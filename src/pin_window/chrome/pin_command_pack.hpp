#pragma once

#include "pin_window/chrome/pin_action.hpp"
#include "pin_window/pin_action.hpp"

namespace brivanta::pin_window {

// A chrome command (menu row, toolbar button) as the pin's packed action value: the same code,
// the payload by its type.
PinAction pack_pin_command(const PinCommand& command);

}  // namespace brivanta::pin_window
