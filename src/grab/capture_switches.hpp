#pragma once

#include <cstdint>

#include "core/environment.hpp"

namespace brivanta::grab {

// "compact" or "parallel" from BRIVANTA_GDI_CAPTURE_STRATEGY (exact text), else "auto".
enum class RequestedStrategy : std::uint8_t { Auto, Compact, Parallel };
const char* requested_strategy_name(RequestedStrategy strategy);

// The capture's switches, taken from the environment the program read at start and passed to the
// freeze, its device workers, the cursor request and the start-up bitmaps. Tests set them here.
struct CaptureSwitches {
    // BRIVANTA_STARTUP_TRACE is exactly "1": the start-up trace records go to standard output.
    bool startup_trace = false;
    // BRIVANTA_STARTUP_TRACE is set, whatever its value: start-up bitmaps record their drop.
    bool startup_bitmap_trace = false;
    RequestedStrategy requested_strategy = RequestedStrategy::Auto;
    // BRIVANTA_QA_DEVICE_BLACK_DDB_WARM is exactly "1": the warm-up runs the device self-check.
    bool black_ddb_warm = false;
};

CaptureSwitches capture_switches(const core::Environment& environment);

}  // namespace brivanta::grab
