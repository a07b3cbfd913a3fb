#pragma once

#include <cstdint>
#include <optional>

#include "annotation/editor/hit_test.hpp"
#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"

// The pointer on the capture canvas: choosing the area (click the highlighted or probed window,
// or drag a new one, move it and resize it through the editor's area gestures), the buttons that
// finish or cancel, and the editor's gestures inside the area.
namespace brivanta::capture_view {

// The window under the point (front to back), cut to the canvas, in canvas pixels.
std::optional<PixelRect> window_target_at(const CaptureView& view, core::Point<std::int32_t> point);

struct PointerEvent {
    core::Point<std::int32_t> pixel;  // canvas pixels
    ui::MouseButton button = ui::MouseButton::left;
    int click_count = 1;
    ui::Modifiers modifiers;
};

// After the area changed under the pointer: the screen under the pointer stays the area's screen
// (where its bars go) while it holds 15 % of the area's width and height, else the screen with the
// largest part of the area.
void follow_area_to_its_screen(CaptureView& view);

// The view is settled (no refresh, gesture or popup) and what it would take as its selection (the
// area, else the highlighted target) is `rect`.
bool selection_matches_rect(const CaptureView& view, const PixelRect& rect);

// Before an area exists: the hovered window or control when the frame on screen (by the
// presented-rectangle probe) showed just that rectangle and the view would take it as its
// selection (Enter finishes it, a middle click pins it); none otherwise.
std::optional<PixelRect> presented_window_target(const CaptureView& view, CaptureHost& host);

// 6 window points in canvas pixels: what every hit test of the editor allows around a point.
float capture_hit_tolerance(const CaptureView& view);

// The cursor class over the pointer's position: the area's edges, handles and body, then the
// editor's classification of the point; the crosshair before an area exists and with the
// Selection tool.
annotation::EditorCursor capture_view_cursor(const CaptureView& view, const ui::Modifiers& modifiers);

// Each returns whether the view changed visibly. A move passes the point through the pending
// gesture's Shift rules when `shift` is held.
bool capture_view_pointer_down(CaptureView& view, const PointerEvent& event, CaptureHost& host);
bool capture_view_pointer_move(CaptureView& view, core::Point<std::int32_t> pixel, bool shift);
bool capture_view_pointer_up(CaptureView& view, const PointerEvent& event, CaptureHost& host);

}  // namespace brivanta::capture_view
