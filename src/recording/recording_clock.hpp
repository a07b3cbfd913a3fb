#pragma once
// Active recording time: the time since the start minus every paused span, so that video frames
// and audio samples are placed on one timeline that stands still while the recording is paused.
#include <chrono>
#include <optional>

namespace brivanta::recording {

class RecordingClock {
public:
    using Instant = std::chrono::steady_clock::time_point;

    void start(Instant now);
    // Pausing a paused clock or resuming a running one changes nothing.
    void set_paused(bool paused, Instant now);

    bool started() const { return start_.has_value(); }
    bool paused() const { return paused_since_.has_value(); }
    // Zero before the start; frozen at the pause instant while paused; never earlier than the
    // last answer for a later instant.
    std::chrono::nanoseconds active_at(Instant now) const;

private:
    std::optional<Instant> start_;
    std::optional<Instant> paused_since_;
    std::chrono::nanoseconds paused_total_{0};
};

// The frame slot (in 1/fps units) that shows at `active` time.
std::int64_t frame_slot_at(std::chrono::nanoseconds active, std::uint32_t fps);
// The active time at which `slot` starts.
std::chrono::nanoseconds frame_slot_start(std::int64_t slot, std::uint32_t fps);

}  // namespace brivanta::recording
