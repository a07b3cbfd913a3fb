/*
 * Media time is derived from device ticks counted from an anchor, scaled by the playback rate and
 * capped at the queued end. create() sets the anchor, observe() moves the model with each device
 * reading, and position_at() projects from the last reading without changing anything. Within a
 * generation, device position, observation time and queued end may only grow. Leaving paused,
 * stalled or ended takes a restart() with a higher generation.
 */
#include "recording/preview_clock.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::recording {

using std::chrono::nanoseconds;

std::string_view preview_clock_error_text(PreviewClockError error) {
    switch (error) {
    case PreviewClockError::zero_frequency: return "音频设备时钟频率必须大于零";
    case PreviewClockError::bad_rate: return "音频播放倍率必须为有限正数";
    case PreviewClockError::queued_end_back: return "音频已入队终点不能在同代回退或早于媒体锚点";
    case PreviewClockError::stale_generation: return "音频时钟代次已失效";
    case PreviewClockError::device_position_back: return "音频设备位置在同代回退";
    case PreviewClockError::observation_time_back: return "音频观测时刻回退";
    case PreviewClockError::resume_without_restart: return "恢复音频时钟前需要新代次和设备锚点";
    case PreviewClockError::end_not_played: return "设备尚未确认播放完音频队列";
    }
    return "音频时钟代次已失效";
}

nanoseconds scaled_media_advance(std::uint64_t ticks, std::uint64_t frequency, double rate, nanoseconds cap) {
    // For example, 480 ticks at 48,000 Hz and rate 2 give 20 ms, or 15 ms if that is the cap.
    const double ns = static_cast<double>(ticks) / static_cast<double>(frequency) * rate * 1e9;
    // The range is tested before the cast, since converting an out-of-range double to an integer
    // is undefined. A zero frequency gives infinity or NaN and so ends up at the cap too.
    if (!std::isfinite(ns) || ns < 0 || ns >= static_cast<double>(std::numeric_limits<nanoseconds::rep>::max())) return cap;
    return std::min(nanoseconds(static_cast<nanoseconds::rep>(ns)), cap);
}

std::expected<PreviewClock, PreviewClockError> PreviewClock::create(std::uint64_t generation, nanoseconds anchor, std::uint64_t frequency,
                                                                    double rate, DeviceReading reading) {
    if (frequency == 0) return std::unexpected(PreviewClockError::zero_frequency);
    if (!std::isfinite(rate) || !(rate > 0)) return std::unexpected(PreviewClockError::bad_rate);
    PreviewClock clock;
    clock.position_ = clock.queued_end_ = clock.anchor_media_ = anchor;
    clock.generation_ = generation;
    clock.anchor_device_ = clock.last_device_ = reading.position;
    clock.last_time_ = reading.time;
    clock.frequency_ = frequency;
    clock.rate_ = rate;
    return clock;
}

std::expected<void, PreviewClockError> PreviewClock::restart(std::uint64_t generation, nanoseconds anchor, double rate, DeviceReading reading) {
    if (generation <= generation_) return std::unexpected(PreviewClockError::stale_generation);
    if (reading.time < last_time_) return std::unexpected(PreviewClockError::observation_time_back);
    // Built apart from the current model, so a bad rate leaves that model usable. The new one also
    // starts with `advanced_` false and in state starting.
    auto fresh = create(generation, anchor, frequency_, rate, reading);
    if (!fresh) return std::unexpected(fresh.error());
    *this = *fresh;
    return {};
}

std::expected<PreviewPosition, PreviewClockError> PreviewClock::observe(nanoseconds queued_end, std::uint64_t generation,
                                                                        DeviceReading reading, PreviewClockState requested) {
    using S = PreviewClockState;
    // Every refusal in this method returns before the fields are written, so a rejected reading
    // leaves the model unchanged.
    if (generation != generation_) return std::unexpected(PreviewClockError::stale_generation);
    if (reading.time < last_time_) return std::unexpected(PreviewClockError::observation_time_back);
    if (reading.position < last_device_) return std::unexpected(PreviewClockError::device_position_back);
    if (queued_end < queued_end_) return std::unexpected(PreviewClockError::queued_end_back);
    nanoseconds position = position_;
    if (state_ == S::ended) {
        if (queued_end != queued_end_ || (requested != S::draining && requested != S::ended))
            return std::unexpected(PreviewClockError::resume_without_restart);
    } else if (state_ == S::paused || state_ == S::stalled) {
        // Only the same state may be asked for again, and the position stays frozen even if the
        // device reading moves.
        if (requested != state_) return std::unexpected(PreviewClockError::resume_without_restart);
    } else {
        // Counting from the anchor rather than the last reading keeps rounding from adding up.
        // With the anchor at 2 s and the queued end at 2.5 s, one second of ticks at rate 1 is cut
        // to 0.5 s, giving 2.5 s.
        const nanoseconds cap = queued_end - anchor_media_;
        position = std::min(anchor_media_ + scaled_media_advance(reading.position - anchor_device_, frequency_, rate_, cap), queued_end);
    }
    // Stays true for the rest of the generation once the device has moved past its anchor; until
    // then a request for playing is reported as starting.
    const bool advanced = advanced_ || reading.position > anchor_device_;
    if (requested == S::ended && position < queued_end) return std::unexpected(PreviewClockError::end_not_played);
    S next = requested;
    if (state_ == S::ended) next = S::ended;
    else if (requested == S::playing && !advanced) next = S::starting;
    else if (requested == S::draining && position == queued_end) next = S::ended;
    last_device_ = reading.position;
    last_time_ = reading.time;
    position_ = position;
    queued_end_ = queued_end;
    state_ = next;
    advanced_ = advanced;
    // No time has passed since the reading just stored, so this returns the new position without
    // extrapolation.
    return position_at(generation, reading.time);
}

std::expected<PreviewPosition, PreviewClockError> PreviewClock::position_at(std::uint64_t generation, std::uint64_t time) const {
    if (generation != generation_) return std::unexpected(PreviewClockError::stale_generation);
    if (time < last_time_) return std::unexpected(PreviewClockError::observation_time_back);
    PreviewPosition out;
    out.position = position_;
    // In the other states the position stands still and `more_queued` keeps its default false,
    // even when `remaining` is above zero.
    if (advanced_ && (state_ == PreviewClockState::playing || state_ == PreviewClockState::draining)) {
        // The observation clock counts 10,000,000 units a second, as a device clock of that frequency would.
        out.position = position_ + scaled_media_advance(time - last_time_, 10'000'000, rate_, queued_end_ - position_);
        out.more_queued = out.position < queued_end_;
    }
    out.remaining = std::max(queued_end_ - out.position, nanoseconds(0));
    out.generation = generation_;
    out.observed_at = time;
    out.state = state_;
    return out;
}

}  // namespace brivanta::recording
