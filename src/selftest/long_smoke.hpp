#pragma once

#include <cstdint>
#include <string>

#include "core/error.hpp"
#include "core/json/line.hpp"
#include "image/bgra_image.hpp"

namespace brivanta::selftest {

inline constexpr std::uint32_t kLongSmokeWidth = 320;
inline constexpr std::uint32_t kLongSmokeHeight = 180;
inline constexpr std::uint32_t kLongSmokeScroll = 45;

// The long-capture fixture's picture scrolled by `offset` lines: row j shows source row
// offset + j, each pixel a different mix of its row and column, so a copy shifted by any number of
// rows or columns, or mirrored, never equals it.
image::BgraImage long_smoke_pattern(std::uint32_t offset);

// Shows the pattern in a window on the monitor under the pointer with a panel left out of our own
// grabs on top of it, reads it live, scrolls it by 45 lines, stitches the two frames into a
// 320 × 225 long image saved as "target/qa/v04-long.png", and checks that one undo gives back the
// first frame. `sink` receives the success line.
core::Result<void> run_long_self_test(core::json::LineSink sink);

}  // namespace brivanta::selftest
