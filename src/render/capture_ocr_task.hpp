#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/error.hpp"

namespace brivanta::capture_ocr_task {

// The error of a cancelled recognition: kind `cancelled`, one text for both interface languages.
// Receivers tell a cancellation apart by the kind, never by the text.
core::Error ocr_cancelled();
bool is_ocr_cancelled_error(const core::Error& error);

// Interrupts native inference; may fail.
using CancelHook = std::function<core::Result<void>()>;

// The shared, set-once cancel token of one recognition task. Clones share one state, whose
// address identifies the token.
class OcrCancelToken {
public:
    enum class CancelOutcome : std::uint8_t { AlreadyCancelled, CancelledNow, CancelledHookFailed };
    struct CancelResult {
        CancelOutcome outcome;
        std::optional<core::Error> hook_error;
    };

    // Cancels once; a hook runs outside the lock.
    CancelResult cancel() const;
    bool is_cancelled() const;
    // `ocr_cancelled()` once cancelled.
    core::Result<void> check() const;

    // Succeeds only on a token neither cancelled nor holding a hook; a cancel racing the install
    // removes the hook again and fails.
    core::Result<void> install_hook(std::shared_ptr<const CancelHook> hook) const;
    // Clears the hook only when it is still that very hook.
    void remove_hook(const std::shared_ptr<const CancelHook>& hook) const;

    const void* identity() const { return state_.get(); }

private:
    friend OcrCancelToken new_ocr_cancel_token();
    struct State {
        mutable std::mutex lock;
        std::shared_ptr<const CancelHook> hook;
        bool cancelled = false;
    };
    explicit OcrCancelToken(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

OcrCancelToken new_ocr_cancel_token();
OcrCancelToken::CancelResult cancel_ocr_token(const OcrCancelToken& token);
inline void cancel_ocr_token_and_drop(const OcrCancelToken& token) { (void)token.cancel(); }
inline bool is_ocr_cancelled(const OcrCancelToken& token) { return token.is_cancelled(); }
inline core::Result<void> check_ocr_cancelled(const OcrCancelToken& token) { return token.check(); }

// A pending task of one kind: its request data, its token and its id.
template <class Request>
struct OcrTask {
    Request request;
    OcrCancelToken token;
    std::uint64_t id = 0;
};

// The line written when a hook failed while a task was withdrawn (the cancellation stands).
std::string hook_failure_line(std::uint64_t task_id, const std::string& reason, const core::Error& error);

// Cancels and releases the task; a failing hook leaves a diagnostic line on standard error.
template <class Request>
void cancel_ocr_task_with_reason(OcrTask<Request> task, const std::string& reason);

// One pending task kind of a view. Registering withdraws the pending task with "请求替换".
template <class Request>
class OcrTaskSlot {
public:
    OcrTaskSlot() = default;
    OcrTaskSlot(const OcrTaskSlot&) = delete;
    OcrTaskSlot& operator=(const OcrTaskSlot&) = delete;
    OcrTaskSlot(OcrTaskSlot&& other) noexcept
        : pending_(std::exchange(other.pending_, std::nullopt)), counter_(other.counter_) {}
    OcrTaskSlot& operator=(OcrTaskSlot&&) = delete;
    // Releasing a pending task cancels its token.
    ~OcrTaskSlot() {
        if (pending_) cancel_ocr_token_and_drop(pending_->token);
    }

    OcrTask<Request> register_task(Request request);
    // Takes the pending task out; the caller withdraws it or matches its receipt.
    std::optional<OcrTask<Request>> take() { return std::exchange(pending_, std::nullopt); }
    const std::optional<OcrTask<Request>>& pending() const { return pending_; }

private:
    std::optional<OcrTask<Request>> pending_;
    std::uint64_t counter_ = 0;
};

void report_hook_failure(std::uint64_t task_id, const std::string& reason, const core::Error& error);

template <class Request>
void cancel_ocr_task_with_reason(OcrTask<Request> task, const std::string& reason) {
    const auto result = cancel_ocr_token(task.token);
    if (result.hook_error) report_hook_failure(task.id, reason, *result.hook_error);
}

template <class Request>
OcrTask<Request> OcrTaskSlot<Request>::register_task(Request request) {
    if (counter_ == UINT64_MAX) {
        // Unreachable in practice: 2^64 registrations in one view.
        std::fputs("OCR 任务身份计数耗尽\n", stderr);
        std::abort();
    }
    if (auto previous = take()) cancel_ocr_task_with_reason(std::move(*previous), "请求替换");
    const std::uint64_t id = ++counter_;
    pending_ = OcrTask<Request>{request, new_ocr_cancel_token(), id};
    return OcrTask<Request>{std::move(request), pending_->token, id};
}

}  // namespace brivanta::capture_ocr_task
