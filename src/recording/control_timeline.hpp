#pragma once
// The recording thread's record of the controls: each batch from the control queue is checked
// (time never runs backwards, numbers are contiguous, the summary agrees with the receipts,
// nothing after the first Stop) and applied to the recording clock span by span. Applying yields
// the fence up to which frames and sound may be committed, or a message that fails the recording;
// a refused batch leaves the timeline exactly as it was.
#include <chrono>
#include <functional>
#include <optional>

#include "core/error.hpp"
#include "recording/control_receipt.hpp"
#include "recording/recording_clock.hpp"

namespace brivanta::recording {

struct ControlFence {
    ControlTimePoint time;
    std::chrono::nanoseconds active{0};  // active recording time at the fence
    bool closed = false;                 // the first Stop or the clock closure
};

// Told of every applied pause (true) or resume (false) with the receipt's instant.
using PauseListener = std::function<void(bool paused, const MonotonicInstant& at)>;

// The clock's instant of a monotonic instant (steady_clock counts CLOCK_MONOTONIC).
RecordingClock::Instant clock_instant(const MonotonicInstant& instant);

class ControlTimeline {
public:
    explicit ControlTimeline(const ControlBegin& begin);

    core::Result<void> check_begin() const;
    core::Result<ControlFence> apply(const ControlBatch& batch, const PauseListener& listener);
    // The clock closure at the stop: the last accepted fence, closed; its active time is the
    // length of the recording.
    core::Result<ControlFence> close();

    bool paused() const { return paused_; }
    // The clock's active time at an instant; none before the clock start.
    std::optional<std::chrono::nanoseconds> active_at(const MonotonicInstant& instant) const;
    const ControlFence& last_fence() const { return last_fence_; }

private:
    core::Result<void> check_begin_state() const;

    RecordingClock::Instant clock_start_;
    RecordingClock clock_;
    ControlFence last_fence_;
    ControlTimePoint last_fence_time_;
    std::optional<ControlReceipt> first_stop_;
    std::uint64_t last_sequence_ = 0;
    bool paused_ = false;
    bool prestart_stop_valid_ = true;
    bool finished_ = false;
    std::optional<ControlQueueError> begin_error_;
};

}  // namespace brivanta::recording
