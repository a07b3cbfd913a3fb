#pragma once

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_window/ocr_local_candidate_view.hpp"
#include "ui/window.hpp"

// The window's side of the candidate text's pointer: a press takes the pointer for the text and
// starts a selection, the window's pointer moves and release drive the drag while it runs, each
// paint keeps the layout it drew and asks for the frame that scrolls the text or reveals the
// caret, and the wheel scrolls the text instead of the capture.
namespace brivanta::capture_window {

CandidateTextEvents candidate_text_events(capture_view::CaptureView& view, capture_view::CaptureHost& host,
                                          ui::Window& window);

}  // namespace brivanta::capture_window
