#pragma once

#include <cstdint>

#include "core/error.hpp"

// Synthetic wheel input for auto-scroll. X11 offers no honest way to post a wheel event into
// another program's window, so the notch goes through XTest to whatever the pointer is over:
// the caller moves the pointer into the scrolled area first (and puts it back afterwards).
namespace brivanta::platform {

using core::Result;

enum class WheelDirection : std::uint8_t { down, up, right, left };

// One whole notch (a press and release of the wheel button) at the pointer's position.
Result<void> post_wheel_notch(WheelDirection direction);

}  // namespace brivanta::platform
