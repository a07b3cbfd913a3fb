/*
 * Turns wheel movement, often fractions of a notch, into whole steps numbered by gesture. The
 * caller keeps the accumulator between events; it carries the target, the fraction left over and
 * the time of the last event.
 */
#include "capture_view/wheel_steps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::capture_view {

namespace {
constexpr auto kGestureGap = std::chrono::milliseconds(450);
}

WheelSteps accumulate_wheel_steps(WheelStepAccumulator& accumulator, std::uint8_t target, float steps,
                                  std::chrono::steady_clock::time_point now) {
    // Not-a-number or infinity is dropped before it can spoil the remainder.
    if (!std::isfinite(steps)) return {0, accumulator.gesture_};
    const bool one_is_area = (accumulator.target_ == kWheelTargetArea) != (target == kWheelTargetArea);
    const bool changed = accumulator.target_ == kWheelTargetNone || one_is_area ||
                         (accumulator.target_ != kWheelTargetArea && target != kWheelTargetArea && accumulator.target_ != target);
    if (changed) {
        accumulator.reset();
        accumulator.target_ = target;
    }
    if (steps == 0) return {0, accumulator.gesture_};
    float remainder = accumulator.remainder_;
    if (changed || !accumulator.last_ || now - *accumulator.last_ >= kGestureGap) {
        ++accumulator.gesture_;
        remainder = 0;
    }
    accumulator.target_ = target;
    accumulator.last_ = now;
    float b = std::clamp(steps, -32.0f, 32.0f);
    // After a remainder of 0.5, a turn of 0.6 makes 1.1: one step, 0.1 kept. A turn of -0.6 makes
    // no step and leaves -0.6.
    if ((remainder > 0 && b > 0) || (remainder < 0 && b < 0)) b += remainder;
    // The allowance absorbs float rounding: 0.99995 still counts as one step.
    const double magnitude = std::floor(std::fabs(static_cast<double>(b)) + 0.0001);
    const double signed_whole = b < 0 ? -magnitude : magnitude;
    constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    const auto whole = static_cast<std::int32_t>(std::clamp(signed_whole, lo, hi));
    accumulator.remainder_ = b - static_cast<float>(whole);
    return {whole, accumulator.gesture_};
}

}  // namespace brivanta::capture_view
