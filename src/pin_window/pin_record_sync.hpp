#pragma once

#include "pin/workspace/wire_pin.hpp"
#include "pin_window/pin_view.hpp"

// A pin window's record in the workspace: registration of a fresh pin, the saves while it lives
// (placement soon after a move or zoom, the image after an adjustment) and the close-time record.
// Workspace writes of one window run one after another on the background pool, in the order they
// were asked for, so a later save never lands before an earlier one.
namespace brivanta::pin_window {

pin::WireState pin_wire_state(const PinView& view);
pin::WirePlacement pin_wire_placement(const platform::PhysicalRect& rect);

// A fresh pin: a new active record and its lease, then its first snapshot. A failure is shown
// on the pin, which stays open without a record.
void register_pin(PinView& view, ui::Window& window);

// Soon after the last call: the window's state and placement.
void schedule_pin_placement_save(PinView& view);
// Soon after the last call: the shown image as the record's new snapshot.
void schedule_pin_snapshot_save(PinView& view);

// The close of a pin: the record is written as closed with the shown image (deleted instead when
// closed pins are not kept), the lease ends and the window closes; the process ends with its last
// pin. A close while an output runs is refused; a second request does nothing. A failed write
// keeps the window with `pin_workspace_save_failure_text`.
void request_pin_close(PinView& view, ui::Window& window);
// A pin nobody took: hidden at once (its shadow and title strip follow), its record deleted
// whatever the setting for closed pins, then closed as above.
void discard_pin(PinView& view, ui::Window& window);

// Whether a workspace write of the pin was asked for and has not finished yet.
bool pin_workspace_save_in_flight(const PinView& view);

// "工作区保存失败：{reason}；窗口保留，可重试关闭。"
core::BilingualText pin_workspace_save_failure_text(const core::BilingualText& reason);

} // namespace brivanta::pin_window
