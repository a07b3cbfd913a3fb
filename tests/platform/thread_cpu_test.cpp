/*
 * Checks the per-thread processor counters: run times, cycle counts and profiles. spin_for makes
 * the calling thread use a known amount of processor time, and the tests compare readings taken
 * around that work or on another thread. Cycle counters and profiles may be unavailable on a
 * machine; the tests then require an error with a non-zero detail instead.
 */
#include <chrono>
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "platform/thread_cpu.hpp"

namespace brivanta::platform {
namespace {

std::uint64_t run_time(const ThreadTimes& t) { return t.kernel_100ns + t.user_100ns; }

// Keeps this thread on the processor until it has run `units` (100 ns) more, or 10 s have passed
// (a loaded machine may hold the thread off the processor for a while).
void spin_for(std::uint64_t units) {
    const auto start = current_thread_times();
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        const auto now = current_thread_times();
        // A failed reading also ends the spin, as there is nothing to measure against; the callers
        // take readings of their own afterwards.
        if (!start || !now || run_time(*now) >= run_time(*start) + units) return;
    }
}

TEST(ThreadCpu, TimesGrowWithWorkAndTheStartTimeStays) {
    const auto before = current_thread_times();
    ASSERT_TRUE(before) << before.error().message().en;
    // 100'000 units of 100 ns are 10 ms of run time, the least growth the last check asks for.
    spin_for(100'000);
    const auto after = current_thread_times();
    ASSERT_TRUE(after) << after.error().message().en;
    EXPECT_EQ(after->creation_100ns, before->creation_100ns);
    EXPECT_GE(after->kernel_100ns, before->kernel_100ns);
    // The split is by samples, but together the two count the thread's run time.
    EXPECT_GE(run_time(*after), run_time(*before) + 100'000);
}

TEST(ThreadCpu, EachThreadCountsOnlyItself) {
    // Gives this thread at least 30 ms of run time, far more than the short thread below needs for
    // its two calls. A counter for the whole process would give the other thread at least as much
    // and fail the comparison.
    spin_for(300'000);
    const auto mine = current_thread_times();
    ASSERT_TRUE(mine);
    Result<ThreadTimes> other = core::Error::internal("未读取");
    std::uint32_t other_id = 0;
    std::thread([&] {
        other = current_thread_times();
        other_id = current_thread_id();
    }).join();
    ASSERT_TRUE(other);
    EXPECT_NE(other_id, current_thread_id());
    EXPECT_LT(run_time(*other), run_time(*mine));
}

TEST(ThreadCpu, CyclesAndProfilesCountOrSayWhyNot) {
    const auto first = current_thread_cycles();
    spin_for(10'000);
    const auto second = current_thread_cycles();
    // Both readings must work or both must fail, so testing first alone is enough before second is
    // dereferenced.
    ASSERT_EQ(first.has_value(), second.has_value()) << "a thread's counter is opened once";
    if (first) {
        EXPECT_GT(*second, *first);
    } else {
        EXPECT_NE(first.error().detail(), 0);
    }

    EXPECT_FALSE(ThreadProfile::enabled_on_this_thread());
    auto profile = ThreadProfile::enable();
    if (!profile) {
        EXPECT_NE(profile.error().detail(), 0);
        // A failed enable must leave the thread as it was, not marked as profiled.
        EXPECT_FALSE(ThreadProfile::enabled_on_this_thread());
        return;
    }
    EXPECT_TRUE(ThreadProfile::enabled_on_this_thread());
    EXPECT_EQ(profile->thread_id(), current_thread_id());
    EXPECT_TRUE(profile->read());
    EXPECT_EQ(profile->disable(), 0);
    EXPECT_FALSE(ThreadProfile::enabled_on_this_thread());
    // The object outlives disable, but a read through it must then fail and not return old counts.
    EXPECT_FALSE(profile->read());
}

}  // namespace
}  // namespace brivanta::platform
