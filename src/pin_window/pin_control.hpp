#pragma once

#include "pin_window/pin_view.hpp"

// The pin window's side of the control protocol: it publishes its identity and a heartbeat as
// window properties, answers requests that arrive on its control socket (from processes of this
// user only), and reloads its record when another process changed the workspace.
namespace brivanta::pin_window {

// Starts the control tick (every 250 ms) of a window that holds its record's lease.
void start_pin_control(PinView& view, ui::Window& window);

} // namespace brivanta::pin_window
