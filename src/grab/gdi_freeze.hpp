#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "grab/capture_switches.hpp"
#include "grab/fast_capture.hpp"

namespace brivanta::grab {

// The capture shapes, as the trace names them.
enum class FreezeShape : std::uint8_t { SingleMonitor, DevicePerMonitor, OneVirtual, ParallelPerMonitor };
const char* freeze_shape_name(FreezeShape shape);

// The monitors in enumeration order, without empty or repeated rectangles; none is an error.
Result<std::vector<core::DesktopRect>> enumerate_monitor_rects();

struct GdiFreeze {
    FrozenScreens frozen;
    FreezeShape shape = FreezeShape::SingleMonitor;
};

// Freezes every monitor into opaque BGRA screens as close to one instant as the display allows,
// choosing the shape from the monitor layout and the requested strategy: one monitor is one
// copy; several take a copy per monitor on per-thread display connections ("auto"), one copy of
// the bounding rectangle split into screens ("compact", when it wastes at most a quarter), or
// per-monitor copies on parallel workers ("parallel", or "compact" that does not fit). With the
// start-up trace on it writes the start-up trace records of the freeze.
Result<GdiFreeze> freeze_desktop_gdi(const CaptureSwitches& switches);

// The frozen screens only.
Result<FrozenScreens> freeze_desktop_bgra(const CaptureSwitches& switches);

}  // namespace brivanta::grab
