#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "core/geometry.hpp"

namespace brivanta::recording_window {

// Each side rounded down to an even number, 2 when that leaves less than 4.
core::Size<std::uint32_t> recording_encode_size(std::uint32_t width, std::uint32_t height);

// Where the control window stands: outside the region, since our own grab would record it
// inside. Below the region when it fits on the desktop, else above, else to the right, else to
// the left; only a region that leaves no room on any side gets the bar over its bottom edge.
// Horizontally (vertically at the sides) aligned with the region's start and kept on the desktop.
core::DesktopRect control_window_rect(const core::DesktopRect& region, core::Size<std::uint32_t> bar,
                                      const core::DesktopRect& desktop, std::int32_t gap);

// The countdown window: 168 × 112 logical pixels scaled by `scale` (truncated), centred on the region.
core::DesktopRect countdown_window_rect(const core::DesktopRect& region, double scale);

}  // namespace brivanta::recording_window
