#pragma once

#include <cstdint>

#include "core/geometry.hpp"

namespace brivanta::capture_view {

// The press the first surface received for a replayed primary press.
struct FirstSurfacePress {
    core::Point<std::int32_t> pixel;
    std::int64_t received_qpc = 0;
};

}  // namespace brivanta::capture_view
