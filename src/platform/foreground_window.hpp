#pragma once

#include "core/error.hpp"
#include "platform/types.hpp"

namespace brivanta::platform {

// The window in the foreground (the design's GetForegroundWindow): the root's _NET_ACTIVE_WINDOW,
// which the window manager keeps; 0 when none is active or no window manager says.
core::Result<NativeWindow> foreground_window();

}  // namespace brivanta::platform
