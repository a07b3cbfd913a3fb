#pragma once

#include "pin/workspace/wire_pin.hpp"
#include "pin_window/pin_autosave.hpp"
#include "pin_window/pin_view.hpp"

// A pin window's record in the workspace while the window lives: the record of a fresh pin, the
// autosave that keeps it current (the window's state and place as soon as they change, the
// content after a short quiet), and the close, which stores the record one last time as closed,
// keeps it active when the program ends, or deletes it. Saves run on the background pool, one at
// a time per window; decisions and completions run on the UI thread.
namespace brivanta::pin_window {

pin::WireState pin_wire_state(const PinView& view);
pin::WirePlacement pin_wire_placement(const platform::PhysicalRect& rect);

// A new active record leased for a fresh pin, stored with the pin's image. True when that image is
// all the record is to hold (no drawing, no frame); else the first autosave stores the rest.
core::Result<bool> create_pin_record(PinView& view, ui::Window& window);

// The autosave starts over: content that counts as stored (a reopened pin's came from its record,
// a fresh pin's plain image went in with the registration) is not saved again until it changes;
// other content is saved on the first check.
void reset_pin_autosave(PinView& view, bool content_stored);

// The runtime step's save: a requested close goes on once nothing holds it up, else the
// autosave check runs (skipped while a reopened pin waits to turn click-through on again).
void run_pin_save_step(PinView& view, ui::Window& window);

// The window's close request (the close button, Esc, a close from another program, the end of
// the process): refused while an output runs or a close is under way. A pin without a record
// closes at once; else the record is written one last time (closed, or active when the window
// carries `Brivanta.Pin.ExitPreserve`) or deleted when closed pins are not kept, and the window
// closes once that succeeded. A failure keeps the window with `pin_workspace_save_failure_text`.
void request_pin_close(PinView& view, ui::Window& window);
// A pin nobody took: hidden at once (its shadow and title strip follow), its record deleted
// whatever the setting for closed pins, then closed as above.
void discard_pin(PinView& view, ui::Window& window);

// A move or resize, a drawing stroke or edit, a text-selection drag, a drag-out or a dropped
// file's load is under way: the content is saved once it has ended.
bool pin_interaction_in_progress(const PinView& view);

// Whether a workspace write of the pin is under way.
bool pin_workspace_save_in_flight(const PinView& view);
// Whether the pin has decided to close (its record's last write is due or under way, or done).
bool pin_closing_record(const PinView& view);
// The stored locked and click-through flags changed outside the autosave: it compares afresh.
void forget_saved_interactive_state(PinView& view);

// "工作区保存失败：{reason}；窗口保留，可重试关闭。 " (with its trailing blank).
core::BilingualText pin_workspace_save_failure_text(const core::BilingualText& reason);

} // namespace brivanta::pin_window
