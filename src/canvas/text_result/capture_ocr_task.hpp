#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/error.hpp"
#include "core/cancel_token.hpp"
#include "core/invariant.hpp"
#include "ocr/ocr_error.hpp"

namespace brivanta::canvas {

// A task's token is the cancel source the OCR engine checks, worded as the engine's own: its
// cancellation reaches the running model through the hook the run options register there.

// A pending task of one kind: its request data, its token and its id.
template <class Request>
struct OcrTask {
    Request request;
    core::CancelSource token;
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
        if (pending_) pending_->token.cancel_and_drop();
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
    // A failing hook does not undo the cancellation; it is only reported.
    const auto result = task.token.cancel();
    if (!result) report_hook_failure(task.id, reason, result.error());
}

template <class Request>
OcrTask<Request> OcrTaskSlot<Request>::register_task(Request request) {
    if (auto previous = take()) cancel_ocr_task_with_reason(std::move(*previous), "请求替换");
    // Unreachable in practice (2^64 registrations in one view), and never a reason to end the
    // program: the request is dropped, its token already cancelled and its id matching no receipt.
    if (!core::invariant_holds(counter_ != UINT64_MAX, "OCR 任务身份计数耗尽")) {
        core::CancelSource dropped(ocr::ocr_cancel_messages());
        dropped.cancel_and_drop();
        return OcrTask<Request>{std::move(request), dropped, 0};
    }
    const std::uint64_t id = ++counter_;
    pending_ = OcrTask<Request>{request, core::CancelSource(ocr::ocr_cancel_messages()), id};
    return OcrTask<Request>{std::move(request), pending_->token, id};
}

}  // namespace brivanta::canvas
