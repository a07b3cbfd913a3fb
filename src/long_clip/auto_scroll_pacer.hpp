#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/bilingual_text.hpp"
#include "long_clip/long_stitcher.hpp"

namespace brivanta::long_clip {

using PacerClock = std::chrono::steady_clock;

enum class AutoScrollPhase : std::uint8_t {
    Off = 0,
    Settling = 1,
    AwaitingFrame = 2,
    Recovering = 3,
    NoMotion = 4,
    Unstable = 5,
    Blocked = 6,
};

struct AutoScrollSpeed {
    double speed = 1.0;
    std::uint8_t good_steps = 0;
    std::uint8_t verdict = 2;  // 0 bad, 1 good, 2 not judged yet
    bool slowed = false;
};

// The wheel delta of one step. X11 has no wheel motion finer than a notch, so every step is a
// whole notch and the seam search absorbs the larger move.
inline constexpr std::uint16_t kWheelStepUnits = 120;

// Paces auto-scroll from the frames the stitcher commits: wait, send the next step, or stop. It
// reads no clock of its own: every call is given "now".
struct AutoScrollPacer {
    bool has_position = false;
    std::int64_t position = 0;
    PacerClock::time_point started;
    std::optional<PacerClock::time_point> last_step;
    std::optional<PacerClock::time_point> last_movement;
    std::optional<PacerClock::time_point> unmatched_since;
    AutoScrollSpeed speed;
    std::uint64_t config = 0;  // the identity of the capture settings it was started for
    std::uint64_t fence = 0;
    std::uint64_t last_sequence = 0;
    std::uint64_t movements = 0;
    std::uint64_t movements_at_step = 0;
    std::uint64_t steps = 0;
    std::uint16_t wheel_units = 0;
    bool reverse = false;
    bool baseline = false;
    AutoScrollPhase phase = AutoScrollPhase::Settling;

    static AutoScrollPacer start(std::uint64_t config, bool reverse, PacerClock::time_point now);
};

struct AutoScrollStop {
    AutoScrollPhase code = AutoScrollPhase::Off;
    core::BilingualText message;
};

struct AutoScrollDecision {
    enum class Kind : std::uint8_t { Wait, SendStep, Stop } kind = Kind::Wait;
    std::optional<AutoScrollStop> stop;
};

AutoScrollDecision observe_auto_scroll_frame(AutoScrollPacer& pacer, std::uint64_t config, std::uint64_t sequence,
                                             StitchOutcome outcome, std::int32_t motion, std::int64_t position,
                                             const std::optional<StitchMatchQuality>& quality,
                                             PacerClock::time_point now);
void note_auto_scroll_step(AutoScrollPacer& pacer, std::uint64_t fence, PacerClock::time_point now);
AutoScrollDecision check_auto_scroll_config(const AutoScrollPacer& pacer, std::uint64_t config,
                                            PacerClock::time_point now);
std::optional<AutoScrollStop> check_auto_scroll_stop(const AutoScrollPacer& pacer, PacerClock::time_point now);
// The progress text of the pacer's phase (empty for the stop phases).
core::BilingualText auto_scroll_progress_text(AutoScrollPhase phase);

}  // namespace brivanta::long_clip
