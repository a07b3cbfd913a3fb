/*
 * Admits one job at a time and frees the slot only when that job's own completion reports back.
 */
#include "ui/tool_job_slot.hpp"

namespace brivanta::ui {

std::optional<core::CancelToken> ToolJobSlot::start(std::uint64_t generation, std::uint8_t state) {
    if (busy()) return std::nullopt;
    job_.emplace();
    job_generation_ = generation;
    state_ = state;
    return job_->token();
}

bool ToolJobSlot::holds(const core::CancelToken& token) const { return job_ && job_->identity() == token.identity(); }

bool ToolJobSlot::finish_if_matches(const core::CancelToken& token) {
    if (!holds(token)) return false;
    job_.reset();
    state_ = idle_state_;
    return true;
}

bool ToolJobSlot::cancel() {
    if (!job_) return false;
    // The job stays in the slot after cancelling, so busy() holds until finish_if_matches is
    // called with its token.
    job_->cancel_and_drop();
    return true;
}

bool ToolJobSlot::request_close() {
    closing_ = true;
    return !cancel();
}

}  // namespace brivanta::ui
