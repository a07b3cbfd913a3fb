#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace brivanta::recording_window {

// The whole seconds left before a countdown's deadline, rounded up (a remainder of at most one
// millisecond adds nothing), never below 1: 3, 2, 1 for three seconds.
std::uint32_t countdown_number(std::chrono::nanoseconds remaining);

// M:SS below an hour, H:MM:SS from one hour on, of whole seconds.
std::string format_elapsed_clock(std::uint64_t seconds);

// The control bar's timer: "-{n}s" during a countdown (n: the whole seconds left plus one), the clock while recording, "Encoding…"
// while the take is finished off, "0:00" otherwise.
struct TimerInput {
    bool countdown = false;
    std::chrono::nanoseconds countdown_left{0};
    bool recording = false;
    bool encoding = false;
    std::uint64_t elapsed_ms = 0;
};
std::string recording_timer_text(const TimerInput& input);

}  // namespace brivanta::recording_window
