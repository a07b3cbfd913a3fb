#include <gtest/gtest.h>

#include "resident/capture_health_watch.hpp"
#include "resident/resident_state.hpp"

namespace brivanta::resident {
namespace {

using namespace std::chrono_literals;

// While idle nothing is due; a waiting request is looked at each whole second after it came until
// its limit, and a started capture when its time to announce itself runs out, whichever is first.
TEST(CaptureHealthDeadline, OnlyAWaitingRequestOrAnAwaitedStartHasOne) {
    ResidentState state;
    const auto t0 = Clock::now();
    EXPECT_EQ(next_health_deadline(state, t0), std::nullopt);

    state.pending = RequestRecord{t0, 0, 0, 0};
    struct Case {
        std::chrono::milliseconds now;
        std::optional<std::chrono::milliseconds> due;
    } cases[] = {{0ms, 1000ms}, {999ms, 1000ms}, {1000ms, 2000ms}, {9001ms, 10000ms}, {10000ms, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.count());
        const auto due = next_health_deadline(state, t0 + c.now);
        EXPECT_EQ(due, c.due ? std::optional(t0 + *c.due) : std::nullopt);
    }

    auto child = platform::Process::spawn({"/bin/true", {}, {}});
    ASSERT_TRUE(child) << child.error().message().en;
    state.watched = WatchedWorker{std::move(*child), true, true, t0 - 7500ms, std::nullopt};
    EXPECT_EQ(next_health_deadline(state, t0 + 1500ms), t0 + 2000ms);  // the request's second comes first
    EXPECT_EQ(next_health_deadline(state, t0 + 2200ms), t0 + 2500ms);  // then the start's limit
    state.watched->awaiting_start = false;
    state.pending.reset();
    EXPECT_EQ(next_health_deadline(state, t0 + 2200ms), std::nullopt);
    (void)state.watched->process.wait(std::nullopt);
}

}  // namespace
}  // namespace brivanta::resident
