#pragma once

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/capture_view.hpp"
#include "core/bilingual_text.hpp"
#include "core/error.hpp"

// The capture view's commands that hand its output to the desktop: copying the selection or an
// explicit rectangle to the clipboard at the place the image stands on screen, and saving.
namespace brivanta::capture_view {

// The capture ends with its output: the session is released and the window closes.
void end_capture(CaptureView& view, CaptureHost& host);
// Puts the output image on the clipboard where it stands on the desktop (the area widened by the
// finish's margin) and remembers the selection as the last region; the capture goes on.
core::Result<void> copy_output_to_clipboard(CaptureView& view, const OutputImage& output, CaptureHost& host);
// The selection, when one exists, becomes the last capture region.
void remember_capture_region(const CaptureView& view, CaptureHost& host);

// Copy: the finished output of the selection on the clipboard, placed where the finished image
// (the area widened by the finish's margin) lies on the desktop; the selection becomes the last
// region and the capture ends.
void copy_current_output(CaptureView& view, CaptureHost& host);

// Copies `rect` (canvas pixels, a window target confirmed before any area exists) as the selection
// would be copied, without making it the selection.
void finish_capture_rect(CaptureView& view, const PixelRect& rect, CaptureHost& host);

// Save (with the panel) and QuickSave (with the stored rules) of the finished output.
void start_capture_save(CaptureView& view, CaptureHost& host, bool with_panel);


// A save's outcome, back on the UI thread: the saved-file text, or the error. A quick save's text
// is also left as a toast, since the window closes with it.
void capture_save_finished(CaptureView& view, const core::Result<core::BilingualText>& outcome, CaptureHost& host);

}  // namespace brivanta::capture_view
