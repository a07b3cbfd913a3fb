#include "canvas/text_result/capture_ocr_task.hpp"

#include <gtest/gtest.h>

namespace brivanta::canvas {
namespace {

// The token itself is the OCR engine's (its protocol is tested with it); these cases cover what a
// capture task adds: the failure line of a failing hook and the pending-task slot.
TEST(OcrCancelToken, FailingHookKeepsTheCancellationAndIsReported) {
    const core::CancelSource token(ocr::ocr_cancel_messages());
    ASSERT_TRUE(token.register_hook(std::make_shared<std::function<core::Result<void>()>>(
        []() -> core::Result<void> { return core::Error::internal("推理中断失败"); })).has_value());
    const auto result = token.cancel();
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(token.is_cancelled());
    EXPECT_EQ(hook_failure_line(7, "请求替换", result.error()),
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
    std::optional<core::CancelSource> worker_token;
    {
        OcrTaskSlot<int> dropped;
        worker_token = dropped.register_task(1).token;
    }
    EXPECT_TRUE(worker_token->is_cancelled());  // releasing the slot's task cancels it
}

}  // namespace
}  // namespace brivanta::canvas
