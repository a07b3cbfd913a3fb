/*
 * Feeds hand-built environments to capture_switches and compares the four switches it returns, so
 * the test sets no process variables. One variable drives two switches under different rules,
 * which is why the table lists both results for each row.
 */
#include <gtest/gtest.h>

#include "grab/capture_switches.hpp"

namespace brivanta::grab {
namespace {

// Each variable keeps its meaning: the trace records need exactly "1", the bitmaps' drop trace
// only the variable's presence, the strategy its exact lower-case word, the self-check exactly "1".
TEST(CaptureSwitches, FollowTheEnvironmentsExactWords) {
    // The environment goes in and the last four fields are the expected switches, in the order in
    // which they are compared below.
    struct Case {
        const char* name;
        core::Environment environment;
        bool trace, bitmap_trace;
        RequestedStrategy strategy;
        bool self_check;
    };
    // Fields left out of an environment keep their defaults, so each row sets at most one
    // variable. The value "yes" separates the two trace rules: it turns on the bitmap trace but
    // not the startup trace. "Compact" with a capital falls back to Auto and is not an error.
    const Case cases[] = {
        {"nothing set", {}, false, false, RequestedStrategy::Auto, false},
        {"trace 1", {.startup_trace = "1"}, true, true, RequestedStrategy::Auto, false},
        {"trace set but empty", {.startup_trace = ""}, false, true, RequestedStrategy::Auto, false},
        {"trace yes", {.startup_trace = "yes"}, false, true, RequestedStrategy::Auto, false},
        {"compact", {.gdi_capture_strategy = "compact"}, false, false, RequestedStrategy::Compact, false},
        {"parallel", {.gdi_capture_strategy = "parallel"}, false, false, RequestedStrategy::Parallel, false},
        {"capital Compact", {.gdi_capture_strategy = "Compact"}, false, false, RequestedStrategy::Auto, false},
        {"self-check 1", {.device_black_ddb_warm = "1"}, false, false, RequestedStrategy::Auto, true},
        {"self-check true", {.device_black_ddb_warm = "true"}, false, false, RequestedStrategy::Auto, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto switches = capture_switches(c.environment);
        EXPECT_EQ(switches.startup_trace, c.trace);
        EXPECT_EQ(switches.startup_bitmap_trace, c.bitmap_trace);
        EXPECT_EQ(switches.requested_strategy, c.strategy);
        EXPECT_EQ(switches.black_ddb_warm, c.self_check);
    }
}

}  // namespace
}  // namespace brivanta::grab
