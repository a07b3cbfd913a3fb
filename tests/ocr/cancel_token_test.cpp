/*
 * Tests how a cancel source and its single hook slot behave: what cancelling returns, when the
 * hook runs and which registrations are refused. The hooks count their calls in a variable of the
 * test, so a test can show that a hook ran once or not at all.
 */
#include <gtest/gtest.h>

#include "core/cancel_token.hpp"
#include "ocr/ocr_error.hpp"

namespace brivanta::ocr {
namespace {

// The hook keeps a reference to calls, so the counter must outlive it. Each call returns a new
// object, which counts as a different hook even when it does the same work.
core::CancelHook counting_hook(int& calls, bool fail = false) {
    return std::make_shared<std::function<core::Result<void>()>>(
        [&calls, fail]() -> core::Result<void> {
            ++calls;
            if (fail) return core::Error::internal("hook failed");
            return core::ok();
        });
}

TEST(OcrCancelToken, CancelsOnceAndCallsTheHookOnce) {
    const core::CancelSource token(ocr_cancel_messages());
    int calls = 0;
    ASSERT_TRUE(token.register_hook(counting_hook(calls)));
    // A copy shares its state with the source: cancelling through the copy runs the hook
    // registered on token, and token then reports AlreadyCancelled.
    const core::CancelSource copy = token;
    EXPECT_EQ(*copy.cancel(), core::CancelOutcome::CancelledNow);
    EXPECT_EQ(*token.cancel(), core::CancelOutcome::AlreadyCancelled);
    EXPECT_EQ(calls, 1);
    ASSERT_FALSE(token.check());
    EXPECT_TRUE(core::is_cancelled_error(token.check().error()));
    EXPECT_EQ(token.check().error().message().zh, "OCR 任务已取消");
}

TEST(OcrCancelToken, FailingHookLeavesTokenCancelledAndReportsItsError) {
    const core::CancelSource token(ocr_cancel_messages());
    int calls = 0;
    ASSERT_TRUE(token.register_hook(counting_hook(calls, true)));
    const auto outcome = token.cancel();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().message().zh, "hook failed");
    EXPECT_TRUE(token.is_cancelled());
}

TEST(OcrCancelToken, RefusesASecondHookAndHooksOnCancelledTokens) {
    const core::CancelSource token(ocr_cancel_messages());
    int calls = 0;
    auto first = counting_hook(calls);
    ASSERT_TRUE(token.register_hook(first));
    const auto second = token.register_hook(counting_hook(calls));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().message().zh, "当前 OCR 请求已有活动推理选项");
    // Only the registered hook itself can be removed.
    token.remove_hook(counting_hook(calls));
    // Still refused, because the removal above was given a different object and left the first
    // hook in place.
    EXPECT_FALSE(token.register_hook(counting_hook(calls)));
    token.remove_hook(first);
    EXPECT_TRUE(token.register_hook(counting_hook(calls)));

    const core::CancelSource cancelled(ocr_cancel_messages());
    cancelled.cancel_and_drop();
    const auto late = cancelled.register_hook(counting_hook(calls));
    ASSERT_FALSE(late);
    EXPECT_TRUE(core::is_cancelled_error(late.error()));
    // The first token is never cancelled and the late hook is refused without being run.
    EXPECT_EQ(calls, 0);
}

} // namespace
} // namespace brivanta::ocr
