#pragma once

#include "core/error.hpp"
#include "platform/types.hpp"

namespace brivanta::platform {

// Placement steps a UI framework has no word for, on one of its windows.

// Stacks `window` directly below `sibling` (both children of the root) without mapping, moving or
// focusing it. The request goes through the connection that created `window` (an
// `xcb_connection_t*`, such as the UI framework's own), so the server sees it after the window's
// creation; it is checked, so a sibling that is gone or no sibling is an error.
core::Result<void> stack_window_below(void* xcb_connection, NativeWindow window, NativeWindow sibling);

// Gives `window` (mapped, and one no window manager manages) the keyboard focus at the server's
// time of the request, through the connection that mapped it. A request stamped with an earlier
// event's time loses to a focus another client set since, such as the first surface's.
core::Result<void> focus_window_now(void* xcb_connection, NativeWindow window);

// Keeps `window` out of taskbars and pagers (_NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER added to
// the states it already asks for). Written as a property, which the window manager reads when the
// window is mapped, so it is called before each map, through the connection that maps it.
core::Result<void> keep_window_off_taskbar(void* xcb_connection, NativeWindow window);

}  // namespace brivanta::platform
