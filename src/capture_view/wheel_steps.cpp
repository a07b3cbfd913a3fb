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
    if (!std::isfinite(steps)) return {0, accumulator.gesture};
    const bool one_is_area = (accumulator.target == kWheelTargetArea) != (target == kWheelTargetArea);
    const bool changed = accumulator.target == kWheelTargetNone || one_is_area ||
                         (accumulator.target != kWheelTargetArea && target != kWheelTargetArea && accumulator.target != target);
    if (changed) {
        accumulator.reset();
        accumulator.target = target;
    }
    if (steps == 0) return {0, accumulator.gesture};
    float remainder = accumulator.remainder;
    if (changed || !accumulator.last || now - *accumulator.last >= kGestureGap) {
        ++accumulator.gesture;
        remainder = 0;
    }
    accumulator.target = target;
    accumulator.last = now;
    float b = std::clamp(steps, -32.0f, 32.0f);
    if ((remainder > 0 && b > 0) || (remainder < 0 && b < 0)) b += remainder;
    const double magnitude = std::floor(std::fabs(static_cast<double>(b)) + 0.0001);
    const double signed_whole = b < 0 ? -magnitude : magnitude;
    constexpr double lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    const auto whole = static_cast<std::int32_t>(std::clamp(signed_whole, lo, hi));
    accumulator.remainder = b - static_cast<float>(whole);
    return {whole, accumulator.gesture};
}

}  // namespace brivanta::capture_view
