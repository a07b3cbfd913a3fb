#pragma once

#include "core/bilingual_text.hpp"
#include "pin/workspace/pin_control_wire.hpp"

namespace brivanta::main_window {

// What the status line says once a pin answered a command (or did not in time).
core::BilingualText pin_control_result_message(pin::PinControlAction action, pin::PinControlResult result);

}  // namespace brivanta::main_window
