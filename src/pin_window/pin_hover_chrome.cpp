/*
 * Answers, from plain numbers and flags, which hover parts a pin shows, what its labels say and
 * which cursor it has. The zone tests treat the window as half-open, so a point at x = width is
 * already outside. The functions share only the zone sizes and the percentage rounding and keep no
 * state. In the cursor choice the order of the tests is the priority: the first one that matches
 * decides.
 */
#include "pin_window/pin_hover_chrome.hpp"

#include <cmath>

#include <fmt/format.h>

#include "pin_window/pin_steps.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::pin_window {

namespace {

constexpr double kMinChromeWidth = 180;
constexpr double kMinChromeHeight = 96;
constexpr double kButtonZoneWidth = 158;
constexpr double kButtonZoneHeight = 38;
constexpr double kLabelZoneWidth = 120;
constexpr double kLabelZoneHeight = 28;

// lround has no defined result for NaN or infinity, so these become 0; 1.25 becomes 125.
long percent(double value) { return std::isfinite(value) ? std::lround(value * 100.0) : 0; }

}  // namespace

PinHoverZones pin_chrome_hover_zones(double x, double y, double width, double height, bool hover_enabled,
                                     bool chrome_suppressed) {
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
    if (!finite || !hover_enabled || chrome_suppressed) return {};
    if (x < 0 || x >= width || y < 0 || y >= height || width < kMinChromeWidth || height < kMinChromeHeight) return {};
    // In a 300×200 window the button bar takes x ≥ 142 with y < 38, the label x < 120 with y ≥
    // 172. The minimum height of 96 keeps the two from both being true.
    return {y < kButtonZoneHeight && x >= width - kButtonZoneWidth, x < kLabelZoneWidth && y >= height - kLabelZoneHeight};
}

bool pin_status_detail_zone(double x, double y, double width, double height) {
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
    // Unlike the hover zones this has no minimum size. In a window 20 high the zone would begin at
    // -8, which is why y ≥ 0 is tested as well.
    return finite && x >= 0 && x < std::min(width, kLabelZoneWidth) && y >= 0 && y >= height - kLabelZoneHeight &&
           y < height;
}

bool pin_bubble_at_bottom(double height, std::optional<double> pointer_x, std::optional<double> pointer_y) {
    // A missing coordinate gives false, which keeps the bubble off the bottom edge.
    return height >= 88 && pointer_x && pointer_y && *pointer_x < 176 && *pointer_y < 44;
}

std::string pin_zoom_label(float zoom, bool locked, bool processing) {
    std::string label = fmt::format("{}%", percent(zoom));
    if (locked) label += settings::pick_ui_text(" · 已锁定", " · Locked");
    if (processing) label += settings::pick_ui_text(" · 处理中", " · Processing");
    return label;
}

std::string pin_info_label(float zoom, std::uint32_t width, std::uint32_t height) {
    return fmt::format("{}% · {}×{}", percent(zoom), width, height);
}

ui::CursorKind pin_cursor(const PinCursorFacts& f) {
    using ui::CursorKind;
    // Every path in this block returns, so the rules further down apply only while text selection
    // is off.
    if (f.text_selection_on) {
        const bool held_back = f.output_job_running || f.background_job_running || f.locked;
        const bool free = !held_back && !f.colour_picking_on;
        if (f.gesture == WindowGesture::Mode::move) return CursorKind::arrow;
        if (free && f.alt_without_ctrl) return CursorKind::arrow;
        // Tested before the glyph check so that the text cursor stays while a drag passes over
        // gaps between glyphs.
        if (f.text_drag) return CursorKind::ibeam;
        if (f.has_text_layout && f.on_glyph) return CursorKind::ibeam;
        return f.locked ? CursorKind::arrow : CursorKind::open_hand;
    }
    // Comes before the lock test, so a locked pin still shows the crosshair while colours are
    // picked; a running gesture takes precedence over it.
    if (f.colour_picking_on && !f.gesture) return CursorKind::crosshair;
    if (f.locked) return CursorKind::arrow;
    if (f.gesture) return CursorKind::closed_hand;
    if (f.annotation_toolbar_shown) return CursorKind::open_hand;
    // The same corners as the resize gesture's.
    if (pin_corner_zone(f.x, f.y, f.width, f.height, false) != 5) {
        // Equal answers mean top-left or bottom-right, which share one diagonal. In 300×200 the
        // point (295, 5) is near the top but not the left, so it gets the other one.
        return (f.y < f.height - f.y) == (f.x < f.width - f.x) ? CursorKind::resize_nwse : CursorKind::resize_nesw;
    }
    return CursorKind::open_hand;
}

}  // namespace brivanta::pin_window
