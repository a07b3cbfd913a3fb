#pragma once

#include "capture_view/capture_view.hpp"
#include "core/error.hpp"
#include "image/bgra_image.hpp"

// The capture history's side of the capture's outputs: whichever way the finished image leaves
// the window first (copy, save, a quick action's step), it goes into the history once.
namespace brivanta::capture_view {

class CaptureHost;

// The output still goes into the history: nothing has put it there yet and no quick action keeps
// this capture out.
bool capture_history_pending(const CaptureView& view);

// Hands the image to the history unless it is no longer pending; a success is remembered, a
// failure is returned and leaves it pending.
core::Result<void> add_capture_to_history_once(CaptureView& view, CaptureHost& host, const image::BgraImage& image);

// A quick action's note: kept once among its notes and written to standard error.
void add_quick_action_note(CaptureView& view, core::BilingualText note);

// A failed history add as the text that follows a finished output: "{prefix}{error}".
core::BilingualText history_failure_text(const core::BilingualText& prefix, const core::Error& error);

// A quick action's text step (text, table or code copied, link opened) leaves the image itself
// unused: the finished output still goes into the history, with the last region remembered; a
// failure becomes the run's note.
void record_text_step_history(CaptureView& view, CaptureHost& host);

}  // namespace brivanta::capture_view
