#pragma once

#include <cstdint>

#include "core/error.hpp"
#include "grab/capture_switches.hpp"

namespace brivanta::selftest {

using core::Result;

// Two synthetic screens (one at a negative origin, portrait and landscape) through the device
// path: composes the cache, draws it onto a white destination, checks every pixel and gap, reads
// the freeze back and checks every pixel again; prints the completion line on success.
// The fixture composes with the start-up trace off; `switches` give its bitmaps their drop trace.
Result<void> run_multi_screen_ddb_fixture(bool force_same_source_cpu_fallback,
                                          const grab::CaptureSwitches& switches);

// The device-bitmap self-check of the screen grab, with known pixels instead of the screen: a
// 480 × 320 pattern at (-37, 19) through the single-bitmap freeze, painted from its native cache
// and read back, each compared pixel by pixel ("startup_ddb_fixture_complete"); then the
// two-screen fixture on the device path and with the CPU fallback forced.
Result<void> run_startup_ddb_self_check(const grab::CaptureSwitches& switches);

// The single-bitmap self-check's pattern (opaque BGRA) at column x, row y of its image.
std::uint32_t ddb_readback_pattern_pixel(std::uint32_t x, std::uint32_t y);

}  // namespace brivanta::selftest
