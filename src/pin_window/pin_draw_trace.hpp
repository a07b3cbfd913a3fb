#pragma once

#include "core/environment.hpp"

namespace brivanta::ui {
class Window;
}

// The start-up trace of a pin's windows (the pin, its toolbar, property bar, tool picker and
// properties popup): how long the first draw of a new window took.
namespace brivanta::pin_window {

// With BRIVANTA_STARTUP_TRACE set (any value), the time from now to the window's next presented
// frame is written on standard output as {"phase":"startup_stage","stage":"vuel_initial_draw",
// "duration_ms":…}; nothing otherwise. Call it right after the window was opened.
void trace_initial_draw(ui::Window& window, const core::Environment& environment);

}  // namespace brivanta::pin_window
