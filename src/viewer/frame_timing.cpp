/*
 * Turns a frame's stored timing into the time it stays on screen and into a yes or no on whether
 * that time has passed, with delay and due check choosing the same source.
 */
#include "viewer/frame_timing.hpp"

namespace brivanta::viewer {
namespace {

// Compares seconds first, so both nanosecond parts must be below one second.
bool at_least(FrameDuration a, FrameDuration b) {
    return a.seconds > b.seconds || (a.seconds == b.seconds && a.nanoseconds >= b.nanoseconds);
}

// 250 hundredths become 2 s and 500,000,000 ns.
FrameDuration of_hundredths(std::uint16_t hundredths) {
    return {hundredths / 100u, static_cast<std::uint32_t>(hundredths % 100u) * 10'000'000u};
}

}  // namespace

FrameTiming gif_frame_timing(const image::GifAnimationFrame& frame) {
    return {frame.zero_delay.seconds, frame.zero_delay.nanoseconds, frame.delay, frame.user_input};
}

std::optional<FrameDuration> frame_timing_delay(const FrameTiming& timing) {
    if (timing.hundredths != 0) return of_hundredths(timing.hundredths);
    if (timing.untimed) return std::nullopt;
    return FrameDuration{timing.seconds, timing.nanoseconds};
}

bool frame_timing_is_due(const FrameTiming& timing, FrameDuration elapsed, bool force) {
    if (force && timing.untimed) return true;
    if (timing.hundredths != 0) return at_least(elapsed, of_hundredths(timing.hundredths));
    if (timing.untimed) return false;
    return at_least(elapsed, {timing.seconds, timing.nanoseconds});
}

}  // namespace brivanta::viewer
