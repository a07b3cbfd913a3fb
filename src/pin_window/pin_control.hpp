#pragma once

#include <optional>

#include "pin/workspace/pin_records.hpp"
#include "pin_window/pin_view.hpp"

// The pin window's part in the workspace while it lives: it registers (a fresh pin gets a new
// record, a reopened one takes over its leased record), publishes its identity and a heartbeat
// as window properties, and every 250 ms runs its runtime step: a reopened click-through pin turns
// click-through on again once it has started, requests from the control socket (processes of
// this user only) are answered, the window follows its record after another process changed
// the workspace, the settings file is watched, and the autosave or the close goes on.
namespace brivanta::pin_window {

// Registers the window and starts its runtime step. A fresh pin that cannot register works on
// without a record ("工作区登记失败：{error}；本窗口仍可使用。" on the pin and on standard error);
// a reopened pin's failure is returned.
core::Result<void> register_pin_window(PinView& view, ui::Window& window, std::optional<pin::ClaimedPin> reopened);

// The runtime step ends (the window closes); its control socket goes.
void stop_pin_control(PinView& view);

// The window follows its record as the workspace holds it now: the title, and shown only while
// the record is not hidden and belongs to the current group. Hiding closes the pin's popups and
// toolbar; a pin still starting only records how its first show ends.
core::Result<void> apply_workspace_refresh(PinView& view, ui::Window& window);

// The pin's own Hide: the record is marked hidden (the pins page and the tray show it so) and
// the window follows at once; a pin without a record just hides.
core::Result<void> hide_pin_in_workspace(PinView& view, ui::Window& window);

} // namespace brivanta::pin_window
