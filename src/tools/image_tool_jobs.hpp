#pragma once

#include <cstdint>
#include <optional>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "tools/image_tool_state.hpp"
#include "ui/tool_job_slot.hpp"

// The image tools window's one job at a time, preview or save, latest request wins: every option
// change adds to the generation and cancels a running preview; the newest request starts when
// the running job reports back. A job's answer is matched to the job by its cancel token and to
// the options by the generation, so a late answer of an older job is never installed. The job
// slot cancels a job still running when the window goes.
namespace brivanta::tools {

enum class ImageToolJobState : std::uint8_t { Preview = 0, Save = 1, Idle = 2 };

struct ImageToolJobTicket {
    std::uint64_t generation = 0;
    core::CancelToken cancel;
};

// How a job's answer is taken.
enum class ImageToolAnswer : std::uint8_t {
    Dropped,      // no longer the running job's
    CloseWindow,  // the window was asked to close while it ran
    Stale,        // made for older options (or cancelled): dropped, and the next preview starts
    Current,      // shown
};

class ImageToolJobs {
public:
    std::uint64_t generation() const { return generation_; }
    ImageToolJobState state() const { return static_cast<ImageToolJobState>(job_.state()); }
    bool preview_pending() const { return preview_pending_; }
    bool choosing_location() const { return choosing_; }
    bool closing() const { return job_.closing(); }
    bool saving() const { return state() == ImageToolJobState::Save; }
    bool idle() const { return state() == ImageToolJobState::Idle; }
    bool has_result() const { return result_.has_value(); }

    // After an accepted option change; false when refused (closing or saving). Cancels a running
    // preview and drops the held result.
    bool request_preview();
    // The next preview when idle, not closing and one is pending.
    std::optional<ImageToolJobTicket> start_preview();
    // A save of the held result, only while it is current for `encoding`.
    std::optional<ImageToolJobTicket> start_save(const ToolEncoding& encoding);
    // The running job's answer: `cancelled` is its token's state when it reported back.
    ImageToolAnswer finish(const core::CancelToken& job, bool cancelled);

    void install_result(std::uint64_t generation, const ToolEncoding& encoding) { result_ = Held{generation, encoding}; }
    void drop_result() { result_.reset(); }
    // A finished preview of the newest generation, with the encoding chosen now, nothing else
    // running, pending or open.
    bool preview_is_current(const ToolEncoding& encoding) const;

    void set_choosing_location(bool choosing) { choosing_ = choosing; }
    // Cancel: a running job stops; with no save running the queued preview is dropped too.
    // True when the held result must be dropped with it.
    bool cancel();
    // The close request: true when the window may close at once; else it closes once the
    // running job has reported back.
    bool cancel_and_close();

    core::BilingualText status_text() const;

private:
    struct Held {
        std::uint64_t generation = 0;
        ToolEncoding encoding;
    };

    std::optional<ImageToolJobTicket> start(ImageToolJobState state);

    std::uint64_t generation_ = 1;
    ui::ToolJobSlot job_{static_cast<std::uint8_t>(ImageToolJobState::Idle)};
    bool preview_pending_ = true;
    bool choosing_ = false;
    std::optional<Held> result_;
};

}  // namespace brivanta::tools
