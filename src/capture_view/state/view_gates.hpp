#pragma once

// The gates the pointer and the wheel of the capture view pass, each worked out once from the
// view's parts: its jobs, its press, its popup and what holds the keyboard or the pointer.
namespace brivanta::capture_view {

struct CaptureView;

// The pointer is held: by a press of the view's own, or by the toolbar dragged by its grip.
bool pointer_held(const CaptureView& view);

// The input method composes in the open text edit.
bool composing_in_open_text(const CaptureView& view);

// Calm enough for the area's press tests: no press of the view's own, no popup, no job, no
// toolbar drag and no composition or watermark typing.
bool view_settled(const CaptureView& view);

// What a press or release may not start or finish while it runs: a recognition, a press of the
// view's own or a toolbar drag.
bool pointer_busy(const CaptureView& view);

// The wheel waits for a job, an open popup or a toolbar drag.
bool wheel_blocked(const CaptureView& view);

}  // namespace brivanta::capture_view
