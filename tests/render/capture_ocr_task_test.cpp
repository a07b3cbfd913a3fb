/*
 * Checks how a running text recognition is cancelled and how a newer task displaces an older one.
 * Copies of a token share one cancelled state and one place for a hook, which the first cancel
 * call runs. A slot hands out a token with each registered task and cancels it when the task is
 * replaced or the slot is destroyed.
 */
#include "render/capture_ocr_task.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture_ocr_task {
namespace {

using Outcome = OcrCancelToken::CancelOutcome;

TEST(OcrCancelToken, CancelsOnceAndRunsTheHookOutsideTheLock) {
    const OcrCancelToken token = new_ocr_cancel_token();
    int calls = 0;
    auto hook = std::make_shared<const CancelHook>([&]() -> core::Result<void> {
        ++calls;
        // The hook already sees the token as cancelled, so the state is set before the hook runs.
        EXPECT_TRUE(token.is_cancelled());  // would deadlock if the lock were held
        return core::ok();
    });
    ASSERT_TRUE(token.install_hook(hook).has_value());
    const OcrCancelToken clone = token;
    // Cancelling goes through the copy, and the original then reports that it was already
    // cancelled; the count of 1 shows that the second call did not run the hook again.
    EXPECT_EQ(cancel_ocr_token(clone).outcome, Outcome::CancelledNow);
    EXPECT_EQ(cancel_ocr_token(token).outcome, Outcome::AlreadyCancelled);
    EXPECT_EQ(calls, 1);
    const auto checked = check_ocr_cancelled(token);
    ASSERT_FALSE(checked.has_value());
    EXPECT_TRUE(is_ocr_cancelled_error(checked.error()));
    EXPECT_EQ(checked.error().message().zh, "OCR 任务已取消");
    EXPECT_EQ(checked.error().message().en, "OCR 任务已取消");
}

TEST(OcrCancelToken, HookProtocol) {
    const OcrCancelToken token = new_ocr_cancel_token();
    auto first = std::make_shared<const CancelHook>([] { return core::ok(); });
    auto second = std::make_shared<const CancelHook>([] { return core::ok(); });
    ASSERT_TRUE(token.install_hook(first).has_value());
    const auto busy = token.install_hook(second);
    ASSERT_FALSE(busy.has_value());
    EXPECT_EQ(busy.error().message().zh, "当前 OCR 请求已有活动推理选项");
    // Hooks are told apart by their pointer: both do the same thing, yet removing the second
    // leaves the first installed and the place busy.
    token.remove_hook(second);  // not the installed hook: stays
    EXPECT_FALSE(token.install_hook(second).has_value());
    token.remove_hook(first);
    EXPECT_TRUE(token.install_hook(second).has_value());

    const OcrCancelToken cancelled = new_ocr_cancel_token();
    cancel_ocr_token_and_drop(cancelled);
    // A token cancelled beforehand refuses a hook with the cancellation error, which callers can
    // tell from the busy error above.
    EXPECT_TRUE(is_ocr_cancelled_error(cancelled.install_hook(first).error()));
}

TEST(OcrCancelToken, FailingHookKeepsTheCancellation) {
    const OcrCancelToken token = new_ocr_cancel_token();
    ASSERT_TRUE(token.install_hook(std::make_shared<const CancelHook>(
        []() -> core::Result<void> { return core::Error::internal("推理中断失败"); })).has_value());
    // The hook's error is returned beside the outcome and does not undo the cancellation, so the
    // log line can say that cancelling was recorded but the end of the native work was not
    // confirmed.
    const auto result = cancel_ocr_token(token);
    EXPECT_EQ(result.outcome, Outcome::CancelledHookFailed);
    ASSERT_TRUE(result.hook_error.has_value());
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_EQ(hook_failure_line(7, "请求替换", *result.hook_error),
              "OCR 任务取消控制调用失败 [id=7, reason=请求替换]: 推理中断失败；已登记取消，未确认原生推理已退出");
}

TEST(OcrTaskSlot, RegisteringReplacesAndCancelsThePendingTask) {
    OcrTaskSlot<std::string> slot;
    const auto first = slot.register_task("a");
    EXPECT_EQ(first.id, 1u);
    EXPECT_FALSE(first.token.is_cancelled());
    const auto second = slot.register_task("b");
    EXPECT_EQ(second.id, 2u);
    EXPECT_TRUE(first.token.is_cancelled());
    EXPECT_FALSE(second.token.is_cancelled());
    ASSERT_TRUE(slot.pending().has_value());
    EXPECT_EQ(slot.pending()->token.identity(), second.token.identity());
    EXPECT_EQ(second.request, "b");
    std::optional<OcrCancelToken> worker_token;
    {
        // The token is copied out of the block so that it outlives the slot, whose destruction at
        // the closing brace is what cancels it.
        OcrTaskSlot<int> dropped;
        worker_token = dropped.register_task(1).token;
    }
    EXPECT_TRUE(worker_token->is_cancelled());  // releasing the slot's task cancels it
}

}  // namespace
}  // namespace brivanta::capture_ocr_task
