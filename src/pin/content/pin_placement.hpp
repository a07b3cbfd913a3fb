#pragma once

#include <cstdint>

#include "core/geometry.hpp"

namespace brivanta::pin {

using ScreenRect = core::Rect<std::int32_t>;

enum class ExactPosition : std::uint8_t { no, yes };

// Moves a new pin window so that at least 32 pixels of it stay inside the work area (the size
// never changes): x from the left edge minus (width - 32), or the left edge itself for a window
// of at most 32 pixels, up to the right edge - 32; y from the top edge to the bottom edge - 32.
// In a work area under 32 pixels the lower bound passes the upper one: the upper bound is
// applied first and the lower one wins, so the window's near part stays on the work area's
// first pixels rather than leaving it. An exact position is kept as it is.
ScreenRect clamp_pin_placement(ScreenRect window, const ScreenRect& work_area, ExactPosition exact);

// Moves a pin opened at a point so that the whole window lies on the work area: the point is the
// window's top-left where it fits, else the window goes left and up just far enough. A window
// longer than the work area starts at its left or top edge. The size never changes.
ScreenRect keep_pin_on_work_area(ScreenRect window, const ScreenRect& work_area);

using ScreenPoint = core::Point<std::int32_t>;

// Where a pin of a long capture's image goes beside the scrolled area: the image scaled to fit
// the work area less 32 pixels each way (at most 1, at least 0.0001; sides then 24 to 30000),
// centred on the source area across the scroll axis and on the work area along it (horizontal
// scrolling: x on the work area, y on the source), each clamped into the work area.
ScreenPoint fit_window_in_work_area(std::uint32_t width, std::uint32_t height, bool horizontal,
                                    const ScreenRect& source, const ScreenRect& work_area);

}  // namespace brivanta::pin
