#include "ui/tool_job_slot.hpp"

#include <gtest/gtest.h>

namespace brivanta::ui {
namespace {

constexpr std::uint8_t kIdle = 2;

TEST(ToolJobSlot, OneJobAtATimeAndOnlyItsOwnCompletionCounts) {
    ToolJobSlot slot(kIdle);
    EXPECT_EQ(slot.state(), kIdle);
    const auto first = slot.start(5, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(slot.state(), 0);
    EXPECT_EQ(slot.job_generation(), 5u);
    EXPECT_FALSE(slot.start(6, 1));
    // A completion of another job, or a default token, changes nothing.
    const core::CancelSource stranger;
    EXPECT_FALSE(slot.finish_if_matches(stranger.token()));
    EXPECT_FALSE(slot.finish_if_matches({}));
    EXPECT_TRUE(slot.running());
    EXPECT_TRUE(slot.finish_if_matches(*first));
    EXPECT_EQ(slot.state(), kIdle);
    EXPECT_FALSE(first->is_cancelled());
    // Idle: the same token no longer matches.
    EXPECT_FALSE(slot.finish_if_matches(*first));

    // A replaced job's late completion cannot clear its successor.
    const auto second = slot.start(7, 1);
    ASSERT_TRUE(second);
    EXPECT_FALSE(slot.finish_if_matches(*first));
    EXPECT_TRUE(slot.holds(*second));
    EXPECT_EQ(slot.job_generation(), 7u);
}

TEST(ToolJobSlot, ClosingIdleAllowsAndClosingBusyCancelsAndWaits) {
    ToolJobSlot idle;
    EXPECT_TRUE(idle.request_close());
    EXPECT_TRUE(idle.closing());
    EXPECT_FALSE(idle.start(1, 0));

    ToolJobSlot busy;
    const auto job = busy.start(1, 1);
    ASSERT_TRUE(job);
    EXPECT_FALSE(busy.request_close());
    EXPECT_TRUE(job->is_cancelled());
    EXPECT_TRUE(busy.busy());
    // The completion still passes, and finds the window closing.
    EXPECT_TRUE(busy.finish_if_matches(*job));
    EXPECT_TRUE(busy.closing());
    EXPECT_TRUE(busy.busy());
    EXPECT_FALSE(busy.start(2, 0));
}

TEST(ToolJobSlot, DestroyingTheSlotStopsItsJob) {
    core::CancelToken token;
    {
        ToolJobSlot slot;
        token = *slot.start(1, 1);
        EXPECT_FALSE(token.is_cancelled());
    }
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_FALSE(ToolJobSlot().cancel());
}

}  // namespace
}  // namespace brivanta::ui
