#pragma once

#include <optional>

#include "core/error.hpp"
#include "pin_window/pin_view.hpp"

// Zooming, fitting and moving a pin window: every accepted rectangle goes through
// `apply_pin_window_bounds`.
namespace brivanta::pin_window {

// What stays still while the zoom changes: the window's centre, the picture's top-left corner or a
// point of the window.
struct ZoomAnchor {
    settings::PinZoomAnchor kind = settings::PinZoomAnchor::center;
    // The pointer anchor's point: window pixels (physical).
    double x = 0;
    double y = 0;
};

// The work area of the monitor that holds the point (or the nearest one); 0, 0, 1280 × 720 when
// the monitors cannot be read.
platform::PhysicalRect work_area_at(std::int32_t x, std::int32_t y);

// Whether some monitor shows part of the rectangle (no fallback to the nearest one). The far
// edges are computed in 64 bits, so a rectangle reaching past the 32-bit range still counts.
bool rect_meets_a_monitor(const platform::PhysicalRect& rect);

// The rectangle the window has, or is about to have: the accepted one not yet applied, else the
// window's own.
platform::PhysicalRect pin_window_rect(const PinView& view, const ui::Window& window);

// Accepts the rectangle (the placement's pending one, with a new serial) and moves the window after
// the current update, drawing the frame at a new size first where it may; only the newest accepted
// rectangle is applied. The chrome follows and the record's placement is saved soon after.
void apply_pin_window_bounds(PinView& view, ui::Window& window, const platform::PhysicalRect& rect);

// Whether a resized pin draws its frame at the new size before it moves: not when
// BRIVANTA_PIN_ZOOM_PLACE_FIRST is set (to anything), nor for a rectangle whose sides are not
// positive or whose far edges leave the 32-bit range.
bool present_first_target(const platform::PhysicalRect& target, const core::Environment& environment);

// Called as the pin draws: when the window's scale factor changed since the last look, the next
// turn gives the window the size of the pin's zoom at the new scale again.
void follow_pin_window_scale(PinView& view, ui::Window& window);

// Sets the zoom (clamped to the pin's limits) about the anchor. `recompute` leaves exact-capture
// sizing. Nothing happens while locked or during a window gesture.
core::Result<void> set_pin_zoom(PinView& view, ui::Window& window, float zoom, const ZoomAnchor& anchor,
                                bool recompute);

// The fit-screen action: the image at the largest zoom up to 1 that leaves 16 pixels around it
// in its monitor's work area, centred.
core::Result<void> fit_pin_to_screen(PinView& view, ui::Window& window);

// The zoom anchor the wheel uses, for a pointer at `local` (logical window pixels).
ZoomAnchor wheel_zoom_anchor(const PinView& view, const ui::Window& window, ui::Point local);

} // namespace brivanta::pin_window
