#pragma once

#include <chrono>
#include <optional>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/state/ocr_line_retry.hpp"
#include "core/geometry.hpp"
#include "ui/input.hpp"

// The pointer over a line retry's candidate text: a press places the caret and gives the popup
// the keyboard, a drag selects and, held beyond the text's top or bottom edge, scrolls the text
// frame by frame; the wheel scrolls it and ends the gesture. Each step acts only while the popup
// still shows the candidate it was made for (`request`, by identity) laid out exactly as the
// window shows it now. Points are window points.
namespace brivanta::capture_view {

using CandidateClock = std::chrono::steady_clock;

// The window as an event finds it, against which a painted layout is checked.
struct CandidateScreen {
    core::SizeF window;
    float scale = 1;
};

// The layout painted last, when the candidate is still `request` and the layout still holds for
// the window: a consistent scroll state and the same window size and scale.
std::optional<CandidateLayout> candidate_layout_snapshot(const CaptureView& view, const void* request,
                                                         const CandidateScreen& screen);

// The paint step of the candidate text: keeps the layout it was painted with (none when it could
// not be laid out, which also ends a drag's frames). True when the next frame should tick: a
// drag that scrolling would move, or a reveal pending. Sets the frame request it asks for.
bool record_candidate_layout(CaptureView& view, const void* request, std::optional<CandidateLayout> layout,
                             CaptureHost& host);

// A left press on the text (the window holds the pointer for it): places the caret under it,
// gives the popup the keyboard and starts a drag.
bool press_candidate_text(CaptureView& view, const void* request, core::PointF point, const CandidateScreen& screen,
                          CandidateClock::time_point now, CaptureHost& host);
// A pointer move during the drag: extends the selection; a failed check ends the drag.
bool drag_candidate_text(CaptureView& view, const void* request, core::PointF point, const CandidateScreen& screen,
                         CandidateClock::time_point now, CaptureHost& host);
// The left release of the drag: a last extension, then the drag ends.
bool release_candidate_text(CaptureView& view, const void* request, core::PointF point, const CandidateScreen& screen,
                            CandidateClock::time_point now, CaptureHost& host);
void end_candidate_drag(CaptureView& view, const void* request);
bool candidate_dragging(const CaptureView& view, const void* request);

// The frame a paint asked for: scrolls the caret into view after a key, or steps a drag (which
// ends when the button is up or the pointer no longer held). True when the view should redraw.
bool candidate_frame_tick(CaptureView& view, const void* request, const CandidateScreen& screen,
                          CandidateClock::time_point now, CaptureHost& host);

// The wheel over the text: ends the selection gesture and scrolls by `dy` points (positive shows
// what lies above). True when the candidate exists, so the wheel goes no further.
bool candidate_text_wheel(CaptureView& view, const void* request, float dy);

// Up and Down over the candidate: the caret to the line above or below at the remembered place
// (Shift extends); the next frame brings it into view.
bool move_candidate_caret_vertically(CaptureView& view, bool down, bool extend);
// After any key move: no drag, and the caret shown at the next frame.
void reveal_candidate_caret(LineCandidate& candidate);

}  // namespace brivanta::capture_view
