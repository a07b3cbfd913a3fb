#pragma once

#include <optional>
#include <string>

#include "pin_window/pin_gesture.hpp"
#include "ui/style.hpp"

// Where the pin's hover chrome shows and which cursor the pin shows: the button bar in the
// 158 × 38 top-right zone and the zoom label in the 120 × 28 bottom-left zone of a pin at least
// 180 × 96, the status detail in the bottom-left zone, the bubble's side, the labels. Logical
// pixels; pure.
namespace brivanta::pin_window {

struct PinHoverZones {
    bool top_right = false;    // the button bar
    bool bottom_left = false;  // the zoom label
};

// Both false unless all four numbers are finite, hover is enabled, the chrome is not suppressed,
// the point lies in the window and the window is at least 180 × 96.
PinHoverZones pin_chrome_hover_zones(double x, double y, double width, double height, bool hover_enabled,
                                     bool chrome_suppressed);

// The bottom-left zone where the pointer opens the status detail: x < min(w, 120), y ≥ h − 28.
bool pin_status_detail_zone(double x, double y, double width, double height);

// The bubble moves to the bottom edge of a pin at least 88 high while the pointer is inside and
// in the top-left 176 × 44 zone, so that it does not sit under the pointer.
bool pin_bubble_at_bottom(double height, std::optional<double> pointer_x, std::optional<double> pointer_y);

// The zoom label: "150%", then " · 已锁定" / " · Locked" and " · 处理中" / " · Processing".
std::string pin_zoom_label(float zoom, bool locked, bool processing);

// The info label: the zoom percentage, "% · ", the width, "×" and the height ("125% · 300×200").
std::string pin_info_label(float zoom, std::uint32_t width, std::uint32_t height);

// What the cursor depends on.
struct PinCursorFacts {
    double x = 0, y = 0, width = 0, height = 0;
    bool text_selection_on = false;
    bool colour_picking_on = false;
    bool locked = false;
    bool annotation_toolbar_shown = false;
    bool output_job_running = false;
    bool background_job_running = false;
    std::optional<WindowGesture::Mode> gesture;
    bool alt_without_ctrl = false;
    bool text_drag = false;
    bool has_text_layout = false;
    bool on_glyph = false;
};

ui::CursorKind pin_cursor(const PinCursorFacts& facts);

}  // namespace brivanta::pin_window
