#pragma once

#include <optional>

#include "core/error.hpp"
#include "pin_window/pin_view.hpp"

// Zooming, fitting and moving a pin window: every accepted rectangle goes through
// `apply_pin_window_bounds`.
namespace brivanta::pin_window {

// What stays still while the zoom changes.
struct ZoomAnchor {
    enum class Kind : std::uint8_t { centre, point, image_top_left };
    Kind kind = Kind::centre;
    // Kind::point: window pixels (physical).
    double x = 0;
    double y = 0;
};

// The work area of the monitor that holds the point (or the nearest one); 0, 0, 1280 × 720 when
// the monitors cannot be read.
platform::PhysicalRect work_area_at(std::int32_t x, std::int32_t y);

// Moves and sizes the window; the chrome follows and the record's placement is saved soon after.
void apply_pin_window_bounds(PinView& view, ui::Window& window, const platform::PhysicalRect& rect);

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
