/*
 * Checks the click trace through the JSON lines it prints to standard output. A trace exists only
 * when the switch value is exactly "1"; beginning it writes the first line, binding it to a
 * request writes another, and later phases append more. Task fields stay 0 until the binding, and
 * the scan paint is compared with the bound request before it is written.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "capture_view/recognition/ocr_click_trace.hpp"

namespace brivanta::capture_view {
namespace {

// The phases of the lines written while `run` ran.
template <class Run>
std::vector<nlohmann::json> written(Run run) {
    ::testing::internal::CaptureStdout();
    // Whatever run prints goes to the capture, one record a line. A line that isn't JSON makes the
    // parse below throw, so stray output fails the test.
    run();
    std::istringstream lines(::testing::internal::GetCapturedStdout());
    std::vector<nlohmann::json> records;
    for (std::string line; std::getline(lines, line);) records.push_back(nlohmann::json::parse(line));
    return records;
}

TEST(OcrClickTrace, OnlyTheExactSwitchOneMakesATrace) {
    // The value is compared untrimmed: " 1" with its leading space leaves the trace off just as
    // "0" does.
    const std::optional<std::string> off[] = {std::nullopt, "", "0", "true", " 1"};
    for (const auto& value : off) {
        SCOPED_TRACE(value.value_or("(unset)"));
        const auto records = written([&] { EXPECT_FALSE(OcrClickTrace::begin(value, "action_dispatch")); });
        EXPECT_TRUE(records.empty());
    }
    const auto records = written([] { EXPECT_TRUE(OcrClickTrace::begin("1", "action_dispatch")); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["phase"], "action_dispatch");
}

TEST(OcrClickTrace, RecordsCarryTheirKeysInOrderAndTheBindingOnceBound) {
    SharedClickTrace trace;
    const auto records = written([&] {
        trace = OcrClickTrace::begin("1", "action_dispatch");
        trace->append("bgra_ready");
        // Binding writes the task_submitted line by itself, which is why three calls after this
        // block's start give four records. Kind 2 is written as task_kind 3, one higher, so 0 is
        // left to mean unbound.
        trace->bind(7, 2, ocr::OcrProfile::Small);
        trace->append("worker_started", 41);
    });
    ASSERT_EQ(records.size(), 4u);
    std::vector<std::string> keys;
    // The ordered parser keeps the keys as written; the plain json type would sort them and hide a
    // changed order.
    const auto record = nlohmann::ordered_json::parse(trace->record("x", 0, -5));
    for (const auto& item : record.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "phase", "pid", "id", "task_id", "task_kind", "profile", "elapsed_us",
                                              "present_serial", "dwm_status"}));
    EXPECT_EQ(records[1]["task_id"], 0);
    EXPECT_EQ(records[1]["task_kind"], 0);
    EXPECT_EQ(records[1]["profile"], 0);
    EXPECT_TRUE(records[1]["dwm_status"].is_null());
    EXPECT_EQ(records[2]["phase"], "task_submitted");
    EXPECT_EQ(records[3]["task_id"], 7);
    EXPECT_EQ(records[3]["task_kind"], 3);
    EXPECT_EQ(records[3]["profile"], 2);
    EXPECT_EQ(records[3]["present_serial"], 41);
    EXPECT_EQ(records[3]["kind"], "ocr_click_trace");
    EXPECT_EQ(records[3]["id"], trace->id());
    // Equal times are allowed, since both lines can fall within the same microsecond.
    EXPECT_LE(records[2]["elapsed_us"].get<std::int64_t>(), records[3]["elapsed_us"].get<std::int64_t>());
    EXPECT_EQ(nlohmann::json::parse(trace->record("x", 0, -5))["dwm_status"], -5);
}

TEST(OcrClickTrace, TheScanPaintIsWrittenOnceAndOnlyForTheBoundRequest) {
    struct Case {
        const char* name;
        std::uint8_t bound_kind;
        std::uint64_t painted_request;
        std::uint8_t painted_kind;
        std::size_t scan_lines;
    };
    // The last case matches in both request and kind and still writes nothing, because kind 3 has
    // no scan paint.
    const Case cases[] = {
        {"bound request", 0, 9, 0, 1},
        {"another request", 0, 8, 0, 0},
        {"another kind", 0, 9, 2, 0},
        {"kind three never", 3, 9, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SharedClickTrace trace;
        (void)written([&] {
            // Begun and bound inside a capture of its own, so that these lines aren't counted with
            // the scan lines below.
            trace = OcrClickTrace::begin("1", "action_dispatch");
            trace->bind(9, c.bound_kind, ocr::OcrProfile::Tiny);
        });
        const auto records = written([&] {
            // Three frames with serials 100, 101 and 102 are painted; a match writes the first and
            // ignores the other two.
            for (std::uint64_t frame = 0; frame < 3; ++frame) trace->scan_painted(c.painted_request, c.painted_kind, 100 + frame);
        });
        ASSERT_EQ(records.size(), c.scan_lines);
        if (c.scan_lines) {
            EXPECT_EQ(records[0]["phase"], "scan_paint");
            EXPECT_EQ(records[0]["present_serial"], 100);
        }
    }
}

TEST(OcrClickTrace, EachTraceHasItsOwnId) {
    SharedClickTrace first, second;
    (void)written([&] {
        first = OcrClickTrace::begin("1", "action_dispatch");
        second = OcrClickTrace::begin("1", "retry_dispatch");
    });
    EXPECT_LT(first->id(), second->id());
}

}  // namespace
}  // namespace brivanta::capture_view
