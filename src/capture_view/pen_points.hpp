#pragma once

#include <cstdint>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"

// The points of a Pen stroke that the window system coalesced between two move events: the
// pointer history gives them back, so a fast stroke keeps its true shape instead of straight
// chords between sparse events.
namespace brivanta::capture_view {

// After a press: when it began drawing a Pen stroke, the press is the stroke's first sample
// (`position` in device pixels of the window, `time_ms` the event's window-system time).
void record_pen_anchor(CaptureView& view, core::PointF position, std::uint32_t time_ms, CaptureHost& host);

// Before a move or the release of a Pen stroke reaches the view: the positions the pointer
// passed since the last sample go to the editor in order; the event's own position is left to
// the move or release handling.
void feed_coalesced_pen_points(CaptureView& view, core::PointF position, std::uint32_t time_ms, CaptureHost& host);

}  // namespace brivanta::capture_view
