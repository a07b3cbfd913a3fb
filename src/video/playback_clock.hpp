#pragma once
// The media position of a playing video as wall time passes: an anchor (a media position at a
// wall instant) advanced at the playback rate while playing, held while paused.
#include <chrono>

namespace brivanta::video {

using MediaTime = std::chrono::nanoseconds;
using WallInstant = std::chrono::steady_clock::time_point;

inline constexpr float kMinPlaybackRate = 0.1f;
inline constexpr float kMaxPlaybackRate = 4.0f;

class PlaybackClock {
public:
    MediaTime position(WallInstant now) const;
    bool playing() const { return playing_; }
    float rate() const { return rate_; }

    void play(WallInstant now);
    void pause(WallInstant now);
    // Re-anchors at `position`, keeping play or pause.
    void set_position(MediaTime position, WallInstant now);
    // Clamped to 0.1 … 4; a non-finite rate is ignored. The position so far is kept.
    void set_rate(float rate, WallInstant now);
    // The wall instant at which the clock reaches `position` while playing.
    WallInstant instant_of(MediaTime position) const;

private:
    MediaTime anchor_position_{0};
    WallInstant anchor_{};
    float rate_ = 1.0f;
    bool playing_ = false;
};

}  // namespace brivanta::video
