#pragma once

#include <cstdint>

#include "core/error.hpp"

namespace brivanta::recording {

// The pixel count of a region that may be recorded: at least 2 × 2, at most 7680 × 4320 and
// 32,000,000 pixels, refused in that order.
core::Result<std::uint64_t> check_recording_region(std::uint32_t width, std::uint32_t height);

}  // namespace brivanta::recording
