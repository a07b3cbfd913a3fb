#pragma once

#include <optional>

#include "platform/types.hpp"

namespace brivanta::platform {

// The primary monitor's rectangle in physical pixels: the one marked primary, else the first;
// none when the monitors cannot be read or there are none.
std::optional<PhysicalRect> primary_monitor_rect();

}  // namespace brivanta::platform
