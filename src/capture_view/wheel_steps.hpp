#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// Wheel notches (`ui::wheel_notches`) as steps: the shared accumulator that turns fractions of a
// notch into whole steps within one wheel gesture.
namespace brivanta::capture_view {

// Target kinds of the accumulator: 10 none, 9 the selection area; others are the editor's.
inline constexpr std::uint8_t kWheelTargetNone = 10;
inline constexpr std::uint8_t kWheelTargetArea = 9;

struct WheelStepAccumulator {
    std::uint8_t target = kWheelTargetNone;
    std::optional<std::chrono::steady_clock::time_point> last;
    std::uint64_t gesture = 0;
    float remainder = 0;
    // No last time and no remainder; the target and the counter stay.
    void reset() {
        last.reset();
        remainder = 0;
    }
};

struct WheelSteps {
    std::int32_t whole = 0;
    std::uint64_t gesture = 0;
};

// Adds `steps` for `target` at `now`: a pause of 450 ms or more, or another target, starts a new
// gesture; a single event counts at most 32 notches; a remainder of the opposite sign is dropped.
WheelSteps accumulate_wheel_steps(WheelStepAccumulator& accumulator, std::uint8_t target, float steps,
                                  std::chrono::steady_clock::time_point now);

}  // namespace brivanta::capture_view
