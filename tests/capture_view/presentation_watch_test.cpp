/*
 * Drives the presentation watch with hand-made frames and compares the status lines it writes. A
 * watch starts for one result and is then checked once per frame; true means keep watching and
 * false means it has ended. The watch carries its state from one check to the next, so the order
 * of the calls is part of each test. Time comes from the frames and the compositor flush is a
 * lambda, so nothing here waits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "capture_view/recognition/presentation_watch.hpp"

// The watch of an installed result over a scripted run of frames: which statuses it writes, in
// which order, and when it ends.
namespace brivanta::capture_view {
namespace {

using std::chrono::milliseconds;

// Collects statuses as text, with the serial after a space when there is one, such as
// "result_paint_observed 5". The writer captures this object by pointer, so the log must outlive
// every call to it.
struct TraceLog {
    std::vector<std::string> trace;
    WatchTrace writer() {
        return [this](WatchStatus status, std::optional<std::uint64_t> serial) {
            trace.push_back(std::string(watch_status_text(status)) + (serial ? " " + std::to_string(*serial) : ""));
        };
    }
};

// The addresses identify the results, not the values: both are 0, yet they are two distinct
// objects.
const int kResult = 0, kOther = 0;
const auto kStart = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);

PresentationFrame frame(bool painted, std::uint64_t serial, milliseconds at, const void* shown = &kResult,
                        bool active = true) {
    return {true, shown, active, painted, serial, kStart + at};
}

TEST(PresentationWatch, EndsOnTheFirstPresentAfterThePaintWasSeen) {
    TraceLog run;
    auto watch = start_result_presentation_watch(&kResult, kStart, run.writer());
    const CompositorFlush flush = [] { return core::ok(); };
    // Serial 4 is unpainted and serial 5 shows the paint. The second frame with serial 5 brings no
    // new present, so the watch goes on until serial 6.
    EXPECT_TRUE(check_result_presentation(watch, frame(false, 4, milliseconds(5)), run.writer(), flush));
    EXPECT_TRUE(check_result_presentation(watch, frame(true, 5, milliseconds(10)), run.writer(), flush));
    EXPECT_TRUE(check_result_presentation(watch, frame(true, 5, milliseconds(20)), run.writer(), flush));
    EXPECT_FALSE(check_result_presentation(watch, frame(true, 6, milliseconds(30)), run.writer(), flush));
    EXPECT_EQ(run.trace, (std::vector<std::string>{"result_installed", "result_paint_observed 5",
                                                   "result_present_upper_bound 6"}));
}

TEST(PresentationWatch, FinalStatusesForEachWayTheResultIsLost) {
    const CompositorFlush flush = [] { return core::ok(); };
    const CompositorFlush failing = [] { return std::unexpected(core::Error::unavailable({"x", "x"})); };
    // Each case gives the second frame, the flush to use and the last status expected after it.
    struct Case {
        const char* name;
        PresentationFrame second;
        CompositorFlush flush;
        std::string last;
    } cases[] = {
        {"view gone", {false, &kResult, true, true, 9, kStart}, flush, "result_view_dropped"},
        {"another result", frame(true, 9, milliseconds(1), &kOther), flush, "result_invalidated"},
        {"no result", frame(true, 9, milliseconds(1), nullptr), flush, "result_invalidated"},
        {"inactive", frame(true, 9, milliseconds(1), &kResult, false), flush, "result_inactive"},
        {"flush fails", frame(true, 9, milliseconds(1)), failing, "result_dwm_failed 9"},
        {"ten seconds", frame(false, 9, milliseconds(10'001)), flush, "result_present_timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TraceLog run;
        auto watch = start_result_presentation_watch(&kResult, kStart, run.writer());
        // The paint is already seen at serial 8, so a plain second frame with serial 9 would count
        // as the present. The first four cases must report the loss instead, and the failing flush
        // must replace the success status.
        ASSERT_TRUE(check_result_presentation(watch, frame(true, 8, milliseconds(0)), run.writer(), c.flush));
        EXPECT_FALSE(check_result_presentation(watch, c.second, run.writer(), c.flush));
        EXPECT_EQ(run.trace.back(), c.last);
    }
}

TEST(PresentationWatch, TheFrameBudgetEndsAWatchWhoseResultIsNeverPainted) {
    TraceLog run;
    auto watch = start_result_presentation_watch(&kResult, kStart, run.writer());
    const CompositorFlush flush = [] { return core::ok(); };
    int frames = 0;
    while (check_result_presentation(watch, frame(false, 1, milliseconds(frames)), run.writer(), flush)) ++frames;
    // The frames are one millisecond apart, so the time stays far below the ten-second case above
    // and the count ends the watch: 180 checks return true and the next returns false.
    EXPECT_EQ(frames, 180);
    EXPECT_EQ(run.trace.back(), "result_present_timeout");
}

}  // namespace
}  // namespace brivanta::capture_view
