#pragma once

#include <cstdint>

#include "platform/types.hpp"

// The monitor a point belongs to, for windows placed beside a point (a tray click, a pin's
// centre): its work area and its scale.
namespace brivanta::platform {

// The work area of the monitor that holds the point, or the nearest one; the whole monitor when it
// has no work area; 0, 0, 1280 × 720 when the monitors cannot be read.
PhysicalRect monitor_work_area_at(std::int32_t x, std::int32_t y);

// The desktop's DPI over 96. X11 has one DPI for every monitor (Xft/DPI of the settings manager);
// 1.0 when none is published or it reads 0.
double monitor_scale_at(std::int32_t x, std::int32_t y);

}  // namespace brivanta::platform
