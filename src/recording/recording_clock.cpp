/*
 * Keeps active recording time by adding up finished pauses and freezing at an open one, and
 * converts between that time and frame slots.
 */
#include "recording/recording_clock.hpp"

#include <algorithm>

namespace brivanta::recording {

void RecordingClock::start(Instant now) {
    start_ = now;
    paused_since_.reset();
    paused_total_ = {};
}

void RecordingClock::set_paused(bool paused, Instant now) {
    if (!start_) return;
    if (paused && !paused_since_) {
        paused_since_ = std::max(now, *start_);
    } else if (!paused && paused_since_) {
        // Clamping to the pause instant makes a resume stamped earlier add zero instead of a
        // negative span.
        paused_total_ += std::max(now, *paused_since_) - *paused_since_;
        paused_since_.reset();
    }
}

std::chrono::nanoseconds RecordingClock::active_at(Instant now) const {
    if (!start_) return {};
    const Instant until = paused_since_ ? std::min(now, *paused_since_) : now;
    const auto active = std::chrono::duration_cast<std::chrono::nanoseconds>(until - *start_) - paused_total_;
    return std::max(active, std::chrono::nanoseconds{0});
}

std::int64_t frame_slot_at(std::chrono::nanoseconds active, std::uint32_t fps) {
    // Seconds and the rest apart, so that no product overflows.
    const std::int64_t ns = active.count();
    return ns / 1'000'000'000 * fps + ns % 1'000'000'000 * fps / 1'000'000'000;
}

std::chrono::nanoseconds frame_slot_start(std::int64_t slot, std::uint32_t fps) {
    const std::int64_t rate = fps;
    // The remainder is rounded up so that the start maps back to its own slot: at 30 fps slot 1
    // starts at 33,333,334 ns, while 33,333,333 ns still belongs to slot 0.
    return std::chrono::nanoseconds{slot / rate * 1'000'000'000 + (slot % rate * 1'000'000'000 + rate - 1) / rate};
}

}  // namespace brivanta::recording
