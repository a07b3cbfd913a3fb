#pragma once

#include <cstdint>

#include "platform/types.hpp"

// The step rules of the wheel (zoom and opacity), the fit of content into a box, the zoom of a
// window about a fixed point and the corner zones of a pin window. Pure.
namespace brivanta::pin_window {

// Ten-percent opacity steps between 10 % and 100 %.
std::uint8_t step_opacity_coarse(std::uint8_t alpha, std::int32_t steps);
// One-percent opacity steps between 10 % and 100 %.
std::uint8_t step_opacity_fine(std::uint8_t alpha, std::int32_t steps);
// Ten-percent zoom steps from 0.1 to 5.0, starting from the zoom rounded toward the travel.
float step_zoom_coarse(float zoom, std::int32_t steps);
// One-percent zoom steps from 0.10 to 5.00.
float step_zoom_fine(float zoom, std::int32_t steps);

// The window rectangle of a new size such that the content point under (anchor_x, anchor_y)
// (window pixels of `window`) keeps its place on the screen; the content is fitted into both
// sizes (`core::fit_contain_centered`). A side of 0 becomes 1; positions saturate to the 32-bit range.
platform::PhysicalRect zoom_rect_about_point(const platform::PhysicalRect& window, std::uint32_t content_width,
                                             std::uint32_t content_height, std::uint32_t new_width,
                                             std::uint32_t new_height, double anchor_x, double anchor_y);

// The corner zone under (x, y) of a window w × h (logical pixels): 1 a left-hand corner, 0 a
// right-hand corner, 5 none (a move). Within 9 pixels of a corner in both directions.
std::uint8_t pin_corner_zone(double x, double y, double width, double height);

} // namespace brivanta::pin_window
