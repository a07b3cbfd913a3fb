/*
 * Lets one thread cancel a recognition while another runs it. Token copies share a state guarded
 * by a mutex; the running side installs a hook and polls check, and cancel sets the flag once and
 * calls whatever hook it finds. A failing hook is reported but never undoes the cancellation.
 */
#include "render/capture_ocr_task.hpp"

#include <cstdio>
#include <utility>

namespace brivanta::capture_ocr_task {

core::Error ocr_cancelled() { return {core::ErrorKind::cancelled, {"OCR 任务已取消", "OCR 任务已取消"}}; }

bool is_ocr_cancelled_error(const core::Error& error) { return error.kind() == core::ErrorKind::cancelled; }

OcrCancelToken new_ocr_cancel_token() { return OcrCancelToken(std::make_shared<OcrCancelToken::State>()); }

OcrCancelToken::CancelResult OcrCancelToken::cancel() const {
    std::shared_ptr<const CancelHook> hook;
    {
        const std::lock_guard guard(state_->lock);
        // Only the first caller gets past this exchange, so the hook runs at most once through
        // cancel.
        if (std::exchange(state_->cancelled, true)) return {CancelOutcome::AlreadyCancelled, std::nullopt};
        hook = state_->hook;
    }
    if (!hook || !*hook) return {CancelOutcome::CancelledNow, std::nullopt};
    // The copied pointer keeps the hook alive even if it is removed meanwhile. With the lock
    // released, the hook may itself use the token without deadlocking.
    auto outcome = (*hook)();
    if (outcome) return {CancelOutcome::CancelledNow, std::nullopt};
    return {CancelOutcome::CancelledHookFailed, std::move(outcome).error()};
}

bool OcrCancelToken::is_cancelled() const {
    const std::lock_guard guard(state_->lock);
    return state_->cancelled;
}

core::Result<void> OcrCancelToken::check() const {
    if (is_cancelled()) return ocr_cancelled();
    return core::ok();
}

core::Result<void> OcrCancelToken::install_hook(std::shared_ptr<const CancelHook> hook) const {
    if (is_cancelled()) return ocr_cancelled();
    {
        const std::lock_guard guard(state_->lock);
        // The flag is read again under the lock, since a cancel may have come after the first
        // check.
        if (state_->cancelled) return ocr_cancelled();
        if (state_->hook)
            return core::Error::busy({"当前 OCR 请求已有活动推理选项", "当前 OCR 请求已有活动推理选项"});
        state_->hook = hook;
    }
    // A cancel arriving after the lock was released may already have run the hook; the caller
    // still gets a failure and the hook is taken out.
    if (is_cancelled()) {
        remove_hook(hook);
        return ocr_cancelled();
    }
    return core::ok();
}

void OcrCancelToken::remove_hook(const std::shared_ptr<const CancelHook>& hook) const {
    const std::lock_guard guard(state_->lock);
    // Pointers are compared, so a late removal cannot clear a newer hook.
    if (state_->hook == hook) state_->hook.reset();
}

OcrCancelToken::CancelResult cancel_ocr_token(const OcrCancelToken& token) { return token.cancel(); }

std::string hook_failure_line(std::uint64_t task_id, const std::string& reason, const core::Error& error) {
    return "OCR 任务取消控制调用失败 [id=" + std::to_string(task_id) + ", reason=" + reason +
           "]: " + error.message().zh + "；已登记取消，未确认原生推理已退出";
}

void report_hook_failure(std::uint64_t task_id, const std::string& reason, const core::Error& error) {
    const std::string line = hook_failure_line(task_id, reason, error) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace brivanta::capture_ocr_task
