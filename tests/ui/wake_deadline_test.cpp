/*
 * Checks which instant a wake is set for, given an optional standing deadline, past instants and
 * the time now.
 */
#include "ui/wake_deadline.hpp"

#include <gtest/gtest.h>

namespace brivanta::ui {
namespace {

TEST(WakeDeadline, DueInstantsWakeAtOnce) {
    const Instant now{std::chrono::seconds(100)};
    using std::chrono::milliseconds;
    const std::optional<Instant> long_ago[] = {now - milliseconds(300), std::nullopt};
    EXPECT_EQ(earliest_wake_deadline(std::nullopt, long_ago, now), now - milliseconds(300));
    const std::optional<Instant> recent[] = {now - milliseconds(100)};
    // 100 ms old gives 120 ms ahead, 220 ms after the instant itself; the 300 ms old one came back
    // unchanged.
    EXPECT_EQ(earliest_wake_deadline(std::nullopt, recent, now), now + milliseconds(120));
    EXPECT_EQ(earliest_wake_deadline(now + milliseconds(50), recent, now), now + milliseconds(50));
    EXPECT_EQ(earliest_wake_deadline(std::nullopt, {}, now), std::nullopt);
}

}  // namespace
}  // namespace brivanta::ui
