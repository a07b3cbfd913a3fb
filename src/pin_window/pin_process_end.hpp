#pragma once

#include "ui/app.hpp"

// When a process that shows pins ends: once no pin window of it is left open, no live pin is open,
// no session restore is still opening pins and no image editor is open. Other windows (a hidden
// pin menu, a tool window) keep nothing running.
namespace brivanta::pin_window {

bool pin_process_may_end(ui::App& app);

// After a pin, static or live, has closed: the workspace's other pin windows hear of the change,
// and the process ends right after when it may.
void quit_after_pin_closed(ui::App& app);

} // namespace brivanta::pin_window
