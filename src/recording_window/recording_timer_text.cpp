/*
 * Turns times into the short texts shown around a recording: the countdown's number, the elapsed
 * clock and the control bar's timer. The functions keep no state, so the caller supplies fresh
 * times whenever it redraws.
 */
#include "recording_window/recording_timer_text.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "settings/ui_language.hpp"

namespace brivanta::recording_window {

std::uint32_t countdown_number(std::chrono::nanoseconds remaining) {
    if (remaining.count() <= 0) return 1;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining);
    const auto fraction = remaining - seconds;
    // Leftovers under a millisecond are ignored: 2.0005 s gives 2, while 2.4 s gives 3.
    std::uint64_t n = static_cast<std::uint64_t>(seconds.count()) + (fraction > std::chrono::nanoseconds(999'999) ? 1 : 0);
    if (n == 0) n = 1;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, 0xFFFFFFFFu));
}

std::string format_elapsed_clock(std::uint64_t seconds) {
    if (seconds < 3600) return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
    return fmt::format("{}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::string recording_timer_text(const TimerInput& input) {
    // The order is the priority: encoding hides a countdown, which hides the clock.
    if (input.encoding) return std::string(settings::pick_ui_text("编码中…", "Encoding…"));
    if (input.countdown) {
        // A deadline already passed counts as zero and reads "-1s".
        const auto left = std::max(input.countdown_left, std::chrono::nanoseconds(0));
        return fmt::format("-{}s", std::chrono::duration_cast<std::chrono::seconds>(left).count() + 1);
    }
    if (input.recording) return format_elapsed_clock(input.elapsed_ms / 1000);
    return "0:00";
}

}  // namespace brivanta::recording_window
