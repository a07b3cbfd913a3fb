/*
 * Fixes the layout of the record written about a standby's wake-up: its key order, its size and
 * the values that depend on the transport. One timing is turned into a record for each transport,
 * so any difference between the two comes from the transport alone. Order matters here, and a JSON
 * object sorted by key would fail, because "emitted_after_actual_surface_ready" would come before
 * "phase".
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture/standby_wake_timing.hpp"

namespace brivanta::capture {
namespace {

TEST(StandbyWakeTiming, RecordKeysInOrderWithTheTransportName) {
    WakeTiming timing;
    timing.request_qpc = 77;
    timing.wait_return_qpc = 90;
    timing.foreground_state = 2;
    const auto named = wake_timing_record(timing, StandbyTransport::NamedEventMapping);
    const auto fallback = wake_timing_record(timing, StandbyTransport::WindowOnlyFallback);
    EXPECT_EQ(named.begin().key(), "phase");
    EXPECT_EQ(named["phase"], "standby_request_wait");
    EXPECT_EQ(named["transport"], "named-event-mapping-v2");
    EXPECT_EQ(fallback["transport"], "window-only-fallback-v2");
    EXPECT_EQ(named["event_request_consumed"], true);
    EXPECT_EQ(fallback["event_request_consumed"], false);
    EXPECT_EQ(named["event_wait_return_qpc"], 90);
    EXPECT_EQ(named["foreground_state"], 2);
    EXPECT_EQ(named.size(), 48u);
    EXPECT_EQ((--named.end()).key(), "emitted_after_actual_surface_ready");
    std::vector<std::string> keys;
    for (const auto& [key, value] : named.items()) keys.push_back(key);
    // Turns a key into its position in the record, so that two keys can be compared by order.
    const auto at = [&keys](const char* key) { return std::find(keys.begin(), keys.end(), key) - keys.begin(); };
    EXPECT_LT(at("metadata_decode_end_qpc"), at("parent_handle_wait_begin_qpc"));
    EXPECT_LT(at("return_to_mode_qpc"), at("foreground_gate_begin_qpc"));
}

}  // namespace
}  // namespace brivanta::capture
