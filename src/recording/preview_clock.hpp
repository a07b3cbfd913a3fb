#pragma once
// The preview's audible media position, from what was handed to the sound device (the queued end)
// and how far the device says it has played, per stream restart (a generation). The position
// never runs ahead of what was queued, stands still while paused or stalled, and reaches the end
// only once the device has played everything. A copy of the model lets the video side extrapolate
// the position to the moment a frame is shown.
#include <chrono>
#include <cstdint>
#include <expected>
#include <string_view>

namespace brivanta::recording {

enum class PreviewClockState : std::uint8_t { starting = 0, playing = 1, paused = 2, stalled = 3, draining = 4, ended = 5 };

enum class PreviewClockError : std::uint8_t {
    zero_frequency = 0,
    bad_rate = 1,
    queued_end_back = 2,
    stale_generation = 3,
    device_position_back = 4,
    observation_time_back = 5,
    resume_without_restart = 6,
    end_not_played = 7,
};

// The texts are Chinese only: they are diagnostics of the engine, never shown alone to a user.
std::string_view preview_clock_error_text(PreviewClockError error);

struct PreviewPosition {
    std::chrono::nanoseconds position{0};
    std::chrono::nanoseconds remaining{0};  // queued end − position, never negative
    std::uint64_t generation = 0;
    std::uint64_t observed_at = 0;  // 100-ns units
    bool more_queued = false;
    PreviewClockState state = PreviewClockState::starting;
    friend bool operator==(const PreviewPosition&, const PreviewPosition&) = default;
};

// One reading of the device: its position in its own ticks and when it was taken (100-ns units).
struct DeviceReading {
    std::uint64_t position = 0;
    std::uint64_t time = 0;
};

class PreviewClock {
public:
    // Anchored at `anchor` (also the queued end) and the device's reading, in state starting.
    static std::expected<PreviewClock, PreviewClockError> create(std::uint64_t generation, std::chrono::nanoseconds anchor,
                                                                 std::uint64_t frequency, double rate, DeviceReading reading);
    // A new generation (above the current one) anchored anew; the model is replaced only on success.
    std::expected<void, PreviewClockError> restart(std::uint64_t generation, std::chrono::nanoseconds anchor, double rate,
                                                   DeviceReading reading);
    // Applies a device reading with the queued end and the state the engine asks for.
    std::expected<PreviewPosition, PreviewClockError> observe(std::chrono::nanoseconds queued_end, std::uint64_t generation,
                                                              DeviceReading reading, PreviewClockState requested);
    // The position extrapolated to `time` (100-ns units); the model is left as it is.
    std::expected<PreviewPosition, PreviewClockError> position_at(std::uint64_t generation, std::uint64_t time) const;

    PreviewClockState state() const { return state_; }
    std::uint64_t generation() const { return generation_; }

private:
    PreviewClock() = default;

    std::chrono::nanoseconds position_{0};
    std::chrono::nanoseconds queued_end_{0};
    std::uint64_t generation_ = 0;
    std::uint64_t anchor_device_ = 0;
    std::chrono::nanoseconds anchor_media_{0};
    std::uint64_t frequency_ = 0;
    double rate_ = 1;
    std::uint64_t last_device_ = 0;
    std::uint64_t last_time_ = 0;
    bool advanced_ = false;
    PreviewClockState state_ = PreviewClockState::starting;
};

// `ticks` ÷ `frequency` × `rate` seconds, never above `cap` (which also stands in for a negative or
// unrepresentable result).
std::chrono::nanoseconds scaled_media_advance(std::uint64_t ticks, std::uint64_t frequency, double rate, std::chrono::nanoseconds cap);

}  // namespace brivanta::recording
