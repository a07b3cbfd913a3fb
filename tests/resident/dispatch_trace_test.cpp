/*
 * Parses the JSON trace line for a dispatched request back and checks its key order and values.
 * The same source message and context are combined with three previous messages: one for the
 * resident's own window, none at all, and one for another window.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "resident/dispatch_trace.hpp"

namespace brivanta::resident {
namespace {

// The line's keys in their order; the previous message's readings are null when there was none,
// and its window is described only when it is the resident's own.
TEST(DispatchTrace, TheLineCarriesTheReadingsAroundTheRequest) {
    // After the message id and window come four readings: get begin 100, get return 110, dispatch
    // begin 111, dispatch end 0.
    const MessageRecord source{0x0312, 77, 100, 110, 111, 0};
    const TraceContext context{10, 20, 30, false, 77, 500};
    // ordered_json keeps the keys as they were written; plain nlohmann::json would sort them and
    // hide a changed order.
    const auto with = nlohmann::ordered_json::parse(dispatch_trace_line({90, source, MessageRecord{0x8010, 77, 1, 2, 3, 4}}, context));
    std::vector<std::string> keys;
    for (const auto& [key, value] : with.items()) keys.push_back(key);
    // Comparing whole lists makes a missing, extra, renamed or moved key fail.
    EXPECT_EQ(keys, (std::vector<std::string>{
                        "phase", "pid", "worker_pid", "request_qpc", "resident_thread_id", "resident_thread_ime_disabled",
                        "source_message", "source_window", "previous_message_id", "previous_message_get_begin_qpc",
                        "previous_message_get_return_qpc", "previous_message_dispatch_begin_qpc", "previous_message_dispatch_end_qpc",
                        "previous_message_window", "previous_window_after_ready", "surface_ready_received_qpc",
                        "get_message_begin_qpc", "get_message_return_qpc", "emitted_after_actual_surface_ready"}));
    EXPECT_EQ(with["phase"], "tray_notification_dispatch");
    EXPECT_EQ(with["request_qpc"], 90);
    EXPECT_EQ(with["get_message_begin_qpc"], 100);
    EXPECT_EQ(with["get_message_return_qpc"], 110);
    EXPECT_EQ(with["previous_message_dispatch_end_qpc"], 4);
    EXPECT_EQ(with["previous_window_after_ready"]["class"], "Brivanta.MVP.Window");
    EXPECT_EQ(with["surface_ready_received_qpc"], 500);

    const auto without = nlohmann::ordered_json::parse(dispatch_trace_line({90, source, std::nullopt}, context));
    EXPECT_TRUE(without["previous_message_id"].is_null());
    EXPECT_TRUE(without["previous_message_get_begin_qpc"].is_null());
    EXPECT_TRUE(without["previous_window_after_ready"].is_null());
    // Window 5 is not the context's 77, so the window's description is null although a previous
    // message exists.
    const auto foreign = nlohmann::ordered_json::parse(dispatch_trace_line({90, source, MessageRecord{1, 5, 1, 2, 3, 4}}, context));
    EXPECT_TRUE(foreign["previous_window_after_ready"].is_null());
}

}  // namespace
}  // namespace brivanta::resident
