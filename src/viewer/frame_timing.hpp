#pragma once

#include <cstdint>
#include <optional>

#include "image/animation/frame_slots.hpp"
#include "image/gif/animation.hpp"

// When the frame on screen of an animation gives way to the next one.
namespace brivanta::viewer {

using image::FrameDuration;

// A frame's delay: its own in hundredths of a second when it has one, else the stored duration;
// `untimed` marks a frame that waits for the user (a GIF frame's user-input flag).
struct FrameTiming {
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    std::uint16_t hundredths = 0;
    bool untimed = false;
};

// A GIF frame's timing: its delay, the substitute for a delay of 0, its user-input flag.
FrameTiming gif_frame_timing(const image::GifAnimationFrame& frame);

// How long the frame is shown: hundredths / 100 s when they are not 0; none for an untimed frame
// without them (it waits for the user alone); else the stored duration.
std::optional<FrameDuration> frame_timing_delay(const FrameTiming& timing);

// Whether the frame has been shown long enough after `elapsed`; `force` is the user's go-ahead,
// which an untimed frame takes at once. An untimed frame without hundredths is never due by time.
bool frame_timing_is_due(const FrameTiming& timing, FrameDuration elapsed, bool force);

inline bool frame_timing_is_untimed(const FrameTiming& timing) { return timing.untimed; }

}  // namespace brivanta::viewer
