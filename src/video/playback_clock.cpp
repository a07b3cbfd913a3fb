/*
 * Converts between wall time and media time from a single anchor, which every change of state,
 * position or rate moves to the given instant, so that time already played is not recounted at a
 * new rate.
 */
#include "video/playback_clock.hpp"

#include <algorithm>
#include <cmath>

namespace brivanta::video {

MediaTime PlaybackClock::position(WallInstant now) const {
    if (!playing_ || now <= anchor_) return anchor_position_;
    const double elapsed = static_cast<double>((now - anchor_).count()) * static_cast<double>(rate_);
    return anchor_position_ + std::chrono::duration_cast<MediaTime>(std::chrono::duration<double, std::nano>(elapsed));
}

void PlaybackClock::play(WallInstant now) {
    // A repeated play must leave the anchor alone, or the time played since the first one would be
    // lost.
    if (playing_) return;
    anchor_ = now;
    playing_ = true;
}

void PlaybackClock::pause(WallInstant now) {
    anchor_position_ = position(now);
    anchor_ = now;
    playing_ = false;
}

void PlaybackClock::set_position(MediaTime position, WallInstant now) {
    anchor_position_ = position;
    anchor_ = now;
}

void PlaybackClock::set_rate(float rate, WallInstant now) {
    if (!std::isfinite(rate)) return;
    // Settles the time played at the old rate first: 2 s at rate 1 and then 1 s at rate 2 give 4
    // s, not 6.
    anchor_position_ = position(now);
    anchor_ = now;
    rate_ = std::clamp(rate, kMinPlaybackRate, kMaxPlaybackRate);
}

WallInstant PlaybackClock::instant_of(MediaTime position) const {
    if (position <= anchor_position_) return anchor_;
    const double wall = static_cast<double>((position - anchor_position_).count()) / static_cast<double>(rate_);
    return anchor_ + std::chrono::duration_cast<WallInstant::duration>(std::chrono::duration<double, std::nano>(wall));
}

}  // namespace brivanta::video
