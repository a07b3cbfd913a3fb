#pragma once

#include <memory>

#include "pin_window/pin_host.hpp"

// The chrome a pin window gets from the GUI program: its menu in a window of its own beside the
// pointer and its annotation toolbar with the property bar and tool picker, reached through the
// pin's `PinChrome` seam.
namespace brivanta::pin_window {

// The factory the pin process installs.
PinChromeFactory pin_menu_chrome_factory();

}  // namespace brivanta::pin_window
