#pragma once

#include <cstdint>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"

// The one background job a tool window runs at a time, and its close protocol. A completion may
// touch its window only when the slot still holds that job's token (compared by identity, so the
// completion of a replaced job never clears a newer one); a close asked for while a job runs
// cancels the job, and the window closes when the job returns. Used on the UI thread only.
namespace brivanta::ui {

// The status a window shows while it waits for a cancelled job before closing.
inline const core::BilingualText kCancellingAndClosing{"正在取消并关闭…", "Cancelling and closing…"};

class ToolJobSlot {
public:
    // `idle_state` is the state byte of a slot without a job, for windows with several kinds of
    // job; windows with one kind leave it at 0 and ask `running()`.
    explicit ToolJobSlot(std::uint8_t idle_state = 0) : idle_state_(idle_state), state_(idle_state) {}
    // A window destroyed under a running job stops it.
    ~ToolJobSlot() { cancel(); }
    ToolJobSlot(const ToolJobSlot&) = delete;
    ToolJobSlot& operator=(const ToolJobSlot&) = delete;

    bool running() const { return job_.has_value(); }
    bool closing() const { return closing_; }
    // A job runs or the window is closing: no new work may start.
    bool busy() const { return running() || closing_; }
    std::uint8_t state() const { return state_; }
    // The options generation the running (or last) job was started for.
    std::uint64_t job_generation() const { return job_generation_; }

    // A fresh token for a job of `state` made for `generation`; none while busy.
    std::optional<core::CancelToken> start(std::uint64_t generation, std::uint8_t state);
    bool holds(const core::CancelToken& token) const;
    // The first call of a completion: true (and the slot idle again) only when the slot held
    // `token`; otherwise the completion drops what it carries and leaves the window alone.
    bool finish_if_matches(const core::CancelToken& token);
    // Sets the running job's token; false when no job runs.
    bool cancel();
    // Marks the window closing for good. True when it may close now (no job runs); otherwise the
    // job is cancelled and the window closes from its completion.
    bool request_close();

private:
    std::uint8_t idle_state_;
    std::uint8_t state_;
    bool closing_ = false;
    std::optional<core::CancelSource> job_;
    std::uint64_t job_generation_ = 0;
};

}  // namespace brivanta::ui
