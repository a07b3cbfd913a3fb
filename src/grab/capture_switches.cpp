/*
 * Turns the environment's text values into the flags and strategy that capture code reads, and
 * gives a strategy its printable name back.
 */
#include "grab/capture_switches.hpp"

namespace brivanta::grab {

const char* requested_strategy_name(RequestedStrategy strategy) {
    switch (strategy) {
    case RequestedStrategy::Compact: return "compact";
    case RequestedStrategy::Parallel: return "parallel";
    case RequestedStrategy::Auto: break;
    }
    // Auto and a value outside the enum both end here, so the result is never null.
    return "auto";
}

CaptureSwitches capture_switches(const core::Environment& environment) {
    CaptureSwitches switches;
    switches.startup_trace = environment.startup_trace == "1";
    // A value of "0" sets this flag while startup_trace stays false.
    switches.startup_bitmap_trace = environment.startup_trace.has_value();
    if (environment.gdi_capture_strategy == "compact") switches.requested_strategy = RequestedStrategy::Compact;
    if (environment.gdi_capture_strategy == "parallel") switches.requested_strategy = RequestedStrategy::Parallel;
    switches.black_ddb_warm = environment.device_black_ddb_warm == "1";
    return switches;
}

}  // namespace brivanta::grab
