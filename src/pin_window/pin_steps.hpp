#pragma once

#include <cstdint>

#include "core/bilingual_text.hpp"
#include "core/geometry.hpp"
#include "platform/types.hpp"
#include "settings/settings_record.hpp"

// The step rules of the wheel (zoom and opacity), the zoom of a window about a fixed point with
// its memory, the anchor's name and the corner zones of a pin window. Pure.
namespace brivanta::pin_window {

// Ten-percent opacity steps between 10 % and 100 %.
std::uint8_t step_opacity_coarse(std::uint8_t alpha, std::int32_t steps);
// One-percent opacity steps between 10 % and 100 %.
std::uint8_t step_opacity_fine(std::uint8_t alpha, std::int32_t steps);
// Ten-percent zoom steps from 0.1 to 5.0, starting from the zoom rounded toward the travel.
float step_zoom_coarse(float zoom, std::int32_t steps);
// One-percent zoom steps from 0.10 to 5.00.
float step_zoom_fine(float zoom, std::int32_t steps);

// What the last zoom about an anchor left behind: the rectangle it returned, where in it the
// anchor now lies, and the anchor's screen point and content point, unrounded. A next step from
// that rectangle about that place starts from these rather than from the rounded window origin,
// so that steps about the window's centre do not walk off by a pixel each time.
struct ZoomAnchorMemory {
    bool valid = false;
    platform::PhysicalRect rect;
    double anchor_x = 0;
    double anchor_y = 0;
    double screen_x = 0;
    double screen_y = 0;
    double content_x = 0;
    double content_y = 0;
};

// The window rectangle of a new size such that the content point under (anchor_x, anchor_y)
// (window pixels of `window`; not finite: the old fit's offset) keeps its place on the screen;
// the content is fitted into both sizes (`core::fit_contain_centered`). `memory` from the step
// that returned `window` is taken when the anchor lies within 0.01 px of where that step put it.
// A side of 0 becomes 1; positions saturate to the 32-bit range.
platform::PhysicalRect zoom_rect_about_point(ZoomAnchorMemory& memory, const platform::PhysicalRect& window,
                                             std::uint32_t content_width, std::uint32_t content_height,
                                             std::uint32_t new_width, std::uint32_t new_height, double anchor_x,
                                             double anchor_y);

// The name of a wheel anchor.
core::BilingualText pin_zoom_anchor_label(settings::PinZoomAnchor anchor);

// The corner zone under (x, y) of a window w × h (logical pixels): 1 a left-hand corner, 0 a
// right-hand corner, 5 none (a move). Within 9 pixels of a corner in both directions; always 5
// while the annotation chrome shows.
std::uint8_t pin_corner_zone(double x, double y, double width, double height, bool chrome_shown);

} // namespace brivanta::pin_window
