#pragma once

#include <cstdint>
#include <optional>

#include "core/bilingual_text.hpp"
#include "ui/tool_job_slot.hpp"

// What the main window's tool windows (the QR generator, the barcode scanner) keep of their one
// background job: the job slot, the options generation a completion is checked against, the last
// action's message for the status row, and the close protocol that says it is waiting.
namespace brivanta::main_window {

// How the status row draws its text.
enum class ToolStatusKind : std::uint8_t { idle = 0, busy = 1, information = 2, error = 3 };

struct ToolStatusRow {
    core::BilingualText text;
    ToolStatusKind kind = ToolStatusKind::idle;
};

class ToolJobStatus {
public:
    // `idle_state` as for the job slot: the state byte without a job.
    explicit ToolJobStatus(std::uint8_t idle_state = 0) : job_(idle_state) {}

    const ui::ToolJobSlot& job() const { return job_; }
    ui::ToolJobSlot& job() { return job_; }
    std::uint64_t options_generation() const { return options_generation_; }
    // An option changed or a job starts: completions of older input become stale.
    std::uint64_t advance_generation() { return ++options_generation_; }

    const std::optional<core::BilingualText>& message() const { return message_; }
    bool message_is_error() const { return message_is_error_; }
    void say(core::BilingualText text, bool error);
    void clear_message();
    // The last action's message as its row: information, or error. None without a message.
    std::optional<ToolStatusRow> message_row() const;

    // The close button or Escape when idle: true when the window may close now. A running job is
    // cancelled, the message says the window waits for it, and the window closes when it returns.
    bool request_close();

private:
    ui::ToolJobSlot job_;
    std::uint64_t options_generation_ = 1;
    std::optional<core::BilingualText> message_;
    bool message_is_error_ = false;
};

}  // namespace brivanta::main_window
