#pragma once

#include <cstdint>
#include <optional>

#include "capture_view/capture_host.hpp"
#include "capture_view/capture_view.hpp"
#include "ui/input.hpp"

// The pointer on the capture canvas: choosing the area (drag a new one, move it, resize it from its
// edges and corners, click the window under the pointer), the buttons that finish or cancel, and
// the drawing of new objects inside the area.
namespace brivanta::capture_view {

// The part of the area a canvas point grips: the eight handles (within `tolerance` pixels of an edge
// or corner), the inside (Move) or nothing (New).
AreaGrip area_grip_at(const PixelRect& area, core::Point<std::int32_t> point, std::int32_t tolerance);

// The area after dragging `grip` from `start` to `now`, kept inside the canvas; a resize past the
// opposite edge flips the area, never below one pixel.
PixelRect drag_area(AreaGrip grip, const PixelRect& start_area, core::Point<std::int32_t> start,
                    core::Point<std::int32_t> now, const PixelRect& canvas);

// The window under the point (front to back), cut to the canvas, in canvas pixels.
std::optional<PixelRect> window_target_at(const CaptureView& view, core::Point<std::int32_t> point);

struct PointerEvent {
    core::Point<std::int32_t> pixel;  // canvas pixels
    ui::MouseButton button = ui::MouseButton::left;
    int click_count = 1;
    ui::Modifiers modifiers;
};

// Each returns whether the view changed visibly.
bool capture_view_pointer_down(CaptureView& view, const PointerEvent& event, CaptureHost& host);
bool capture_view_pointer_move(CaptureView& view, core::Point<std::int32_t> pixel, bool primary_down);
bool capture_view_pointer_up(CaptureView& view, const PointerEvent& event, CaptureHost& host);

}  // namespace brivanta::capture_view
