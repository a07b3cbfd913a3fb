#pragma once

#include <optional>
#include <string>

#include "capture_view/capture_view.hpp"
#include "core/cancel_token.hpp"
#include "detection/text_capture.hpp"

// The capture window's text capture (Shift+C, or R before an area exists): the job that reads the
// area's text from the applications in the background, and what the window does with its outcome.
namespace brivanta::capture_window {

inline const core::BilingualText kCapturingText{"正在捕获选区文字…", "Capturing text in the selection…"};

// The job for the view's current selection: its output area, the frozen layers cropped to it and
// the window list in canvas pixels of `desktop`. The capture window has no pixel recognition of its
// own yet, so the job leaves recognition to the window (deferred). An error's text is for the
// status line.
core::Result<detection::TextCaptureJob> selection_text_job(const capture_view::CaptureView& view,
                                                           const core::DesktopRect& desktop, core::CancelToken cancel);

// The outcome, applied on the UI thread to the view whose selection was `area` when the job
// started: the status line, and what the window still has to do.
struct TextCaptureFollowUp {
    std::optional<std::string> copy_text;  // put on the clipboard as text
    bool recognise = false;                 // start the regular recognition of the area
};
TextCaptureFollowUp apply_text_capture_result(capture_view::CaptureView& view, const image::PixelRect& area,
                                              const detection::TextCaptureOutcome& outcome);

}  // namespace brivanta::capture_window
