#pragma once

#include <cstdint>
#include <optional>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ocr/text_layer.hpp"
#include "ui/input.hpp"

// Reading one line of the shown recognition again with the local engine: the line holding the
// selection is cut out of the capture with a small margin, recognised on a worker, and its text
// is offered in a popup beside the panel as a candidate that can be copied, read again or
// discarded. The recognised text, its marks and the drawing never change. Every step acts only
// on the exact result, area and drawing it started from.
namespace brivanta::capture_view {

// Makes the retry session of the result just installed; none for a result over the budgets (1 MiB
// of text, 4,096 lines), so that the retry button never shows for it.
void install_local_retry_session(CaptureView& view);

// The session still belongs to the result on screen.
bool local_retry_session_is_current(const CaptureView& view);

// The window may act on a retry now: active, the text layer taking input with a current session.
bool local_retry_allowed(const CaptureView& view, CaptureHost& host);

// `local_retry_allowed`, and the pointer free: no press holds it, except a selection drag over
// the candidate with the primary button down.
bool local_retry_can_act(const CaptureView& view, CaptureHost& host);

// The selection when it lies within one line (the line's row offers the retry there).
std::optional<ocr::TextLayerRange> retry_line_target(const CaptureOcrState& state);

// Starts reading the line holding [start, end) again. A line that cannot be cut out on its own
// says why on the status line and starts nothing; false when nothing started.
bool start_local_line_retry(CaptureView& view, std::uint64_t start, std::uint64_t end, CaptureHost& host);
// Reads the line of the current request again; after a failure (no candidate) the line the last
// retry tried.
bool retry_candidate_line(CaptureView& view, CaptureHost& host);
// Copies the candidate's selection, or the whole candidate without one; the capture stays open.
void copy_local_candidate(CaptureView& view, CaptureHost& host);
// Stops the request and hides the popup; the session stays for the next retry.
void revoke_local_candidate(CaptureView& view);
// Drops a session whose result is no longer on screen, and revokes the candidate of a window that
// lost the activation. Runs before every frame of the popup.
void revoke_stale_local_candidate(CaptureView& view, bool window_active);

// Whether the current request's job still runs.
bool local_retry_running(const CaptureView& view);

// The popup takes (or gives back) the keyboard.
void focus_local_candidate(CaptureView& view, bool focused);
// The popup's keys while it holds the keyboard: Escape discards, Ctrl+C copies, Ctrl+A selects
// all, the arrows, Home and End move the caret (Shift extends, Ctrl by words; Up and Down by the
// lines the popup shows). Every key is consumed while the popup holds the keyboard.
bool handle_local_candidate_key(CaptureView& view, const ui::KeyDownEvent& key, CaptureHost& host);

}  // namespace brivanta::capture_view
