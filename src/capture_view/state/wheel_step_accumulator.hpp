#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

// The wheel's gesture state: which target the notches go to, when the last one came and the
// fraction of a step not yet spent. Changed only by `accumulate_wheel_steps` and `reset`.
namespace brivanta::capture_view {

// Target kinds of the accumulator: 10 none, 9 the selection area; others are the editor's.
inline constexpr std::uint8_t kWheelTargetNone = 10;
inline constexpr std::uint8_t kWheelTargetArea = 9;

struct WheelSteps;

// The gesture counter goes on across gestures.
class WheelStepAccumulator {
public:
    std::uint8_t target() const { return target_; }
    std::uint64_t gesture() const { return gesture_; }
    float remainder() const { return remainder_; }
    // No last time and no remainder; the target and the counter stay.
    void reset() {
        last_.reset();
        remainder_ = 0;
    }

private:
    friend WheelSteps accumulate_wheel_steps(WheelStepAccumulator& accumulator, std::uint8_t target, float steps,
                                             std::chrono::steady_clock::time_point now);
    std::uint8_t target_ = kWheelTargetNone;
    std::optional<std::chrono::steady_clock::time_point> last_;
    std::uint64_t gesture_ = 0;
    float remainder_ = 0;
};

}  // namespace brivanta::capture_view
