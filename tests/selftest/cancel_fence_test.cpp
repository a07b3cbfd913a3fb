#include "selftest/cancel_fence.hpp"

#include <thread>

#include <gtest/gtest.h>

namespace brivanta::selftest {
namespace {

using namespace std::chrono_literals;

// A step that counts its runs and answers its argument doubled, or fails.
struct CountingStep {
    int runs = 0;
    bool fails = false;
    core::Result<int> operator()(int value) {
        ++runs;
        if (fails) return core::Error::bad_input({"步骤失败", "step failed"});
        return value * 2;
    }
};

struct FenceCase {
    const char* name;
    bool armed;
    bool released_before;
    bool step_fails;
    bool want_reached;
};
// None of these rows may wait: the limit is far beyond any run, so a row that waited would hang
// the test rather than pass by luck.
constexpr FenceCase kImmediateCases[] = {
    {"not armed: the step's answer, reached untouched", false, false, false, false},
    {"not armed, failing step: its error", false, false, true, false},
    {"armed and already released: reached, then at once", true, true, false, true},
    {"armed, failing step: its error, reached stays clear", true, false, true, false},
};

TEST(CancelFence, ReturnsTheStepsOwnResultWithoutHoldingWhenItNeedNotWait) {
    for (const auto& c : kImmediateCases) {
        SCOPED_TRACE(c.name);
        CancelFence fence(CancelFence::kDefaultLimit);
        fence.armed = c.armed;
        fence.released = c.released_before;
        CountingStep step{.fails = c.step_fails};
        const auto result = call_with_cancel_fence(fence, step, 21);
        EXPECT_EQ(step.runs, 1);
        EXPECT_EQ(fence.reached.load(), c.want_reached);
        if (c.step_fails) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind(), core::ErrorKind::bad_input);
            EXPECT_EQ(result.error().message().en, "step failed");
        } else {
            ASSERT_TRUE(result);
            EXPECT_EQ(*result, 42);
        }
    }
}

// The scenario sees the step reached only after it ran, and the wrapper returns the step's answer
// once released.
TEST(CancelFence, HoldsASuccessfulStepUntilTheScenarioReleasesIt) {
    CancelFence fence;
    fence.armed = true;
    CountingStep step;
    std::thread scenario([&] {
        while (!fence.reached.load()) std::this_thread::sleep_for(1ms);
        EXPECT_EQ(step.runs, 1);
        fence.released = true;
    });
    const auto result = call_with_cancel_fence(fence, step, 5);
    scenario.join();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, 10);
}

TEST(CancelFence, GivesUpAtItsLimitAndKeepsTheStepsEffect) {
    CancelFence fence(20ms);
    fence.armed = true;
    CountingStep step;
    const auto result = call_with_cancel_fence(fence, step, 5);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), core::ErrorKind::timeout);
    EXPECT_EQ(result.error().message().zh, "自有采集取消栅栏超时");
    EXPECT_TRUE(fence.reached.load());
    EXPECT_EQ(step.runs, 1);
}

TEST(CancelFence, WrapsAStepWithoutAValue) {
    CancelFence fence;
    fence.armed = true;
    fence.released = true;
    bool ran = false;
    const auto result = call_with_cancel_fence(fence, [&ran]() -> core::Result<void> {
        ran = true;
        return core::ok();
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(fence.reached.load());
}

}  // namespace
}  // namespace brivanta::selftest
