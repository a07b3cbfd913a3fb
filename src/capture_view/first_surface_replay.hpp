#pragma once

#include <functional>

#include "capture/first_surface_input.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"

// The input the first surface queued before the capture window existed, replayed into the window
// in queue order. Each record is dispatched synchronously with its marks set on the view, so the
// window's handlers know what the first surface already did.
namespace brivanta::capture_view {

// The window's input event for a replayed record; none for a record without one.
std::optional<ui::InputEvent> replay_input_event(const capture::ReplayInput& input);

// A control-text key: C with Shift, or R without Shift, with neither Ctrl, Alt, Win nor Fn.
bool is_control_text_key(const capture::ReplayInput& input);

// Whether a replayed record forgets the view's click records, as fresh input of its kind does: a
// right or middle press, a wheel, or a key that is not a modifier.
bool replay_resets_click_timers(const capture::ReplayInput& input);

// Replays one record: sets the marks, dispatches the event through `dispatch` (the window's own
// input dispatch) unless the first surface already acted on it, and clears the marks again. A
// capture loss ends the area press a replayed press opened. `scale` is the window's device pixels
// per logical pixel, for the press pixel.
void replay_first_surface_input(CaptureView& view, const capture::ReplayInput& input, float scale,
                                const std::function<void(const ui::InputEvent&)>& dispatch, CaptureHost& host);

}  // namespace brivanta::capture_view
