#pragma once

#include <memory>

#include "pin_window/pin_host.hpp"

// The chrome a pin window gets from the GUI program: its menu in a window of its own beside the
// pointer, reached through the pin's `PinChrome` seam. The annotation toolbar is refused with a
// notice until its editor is wired to pins.
namespace brivanta::pin_window {

// The factory the pin process installs.
PinChromeFactory pin_menu_chrome_factory();

}  // namespace brivanta::pin_window
