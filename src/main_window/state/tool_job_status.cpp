/*
 * Keeps the latest message with its error flag and turns it into a status row, or none when
 * nothing was said.
 */
#include "main_window/state/tool_job_status.hpp"

namespace brivanta::main_window {

void ToolJobStatus::say(core::BilingualText text, bool error) {
    message_ = std::move(text);
    message_is_error_ = error;
}

void ToolJobStatus::clear_message() {
    message_.reset();
    message_is_error_ = false;
}

std::optional<ToolStatusRow> ToolJobStatus::message_row() const {
    if (!message_) return std::nullopt;
    return ToolStatusRow{*message_, message_is_error_ ? ToolStatusKind::error : ToolStatusKind::information};
}

bool ToolJobStatus::request_close() {
    // A refusal means a job still runs, so the message explains why the window stays open.
    if (job_.request_close()) return true;
    say(ui::kCancellingAndClosing, false);
    return false;
}

}  // namespace brivanta::main_window
