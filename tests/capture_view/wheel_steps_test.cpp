/*
 * Checks how fractions of a wheel notch add up to whole steps, and what makes the accumulator drop
 * a remainder. Time is passed in, so pauses are made by adding to t0 and no test waits.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "capture_view/wheel_steps.hpp"

namespace brivanta::capture_view {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(WheelSteps, HalvesAddUpWithinAGestureOnly) {
    const auto t0 = Clock::now();
    WheelStepAccumulator acc;
    EXPECT_EQ(accumulate_wheel_steps(acc, kWheelTargetArea, 0.5f, t0).whole, 0);
    const auto second = accumulate_wheel_steps(acc, kWheelTargetArea, 0.5f, t0 + 100ms);
    EXPECT_EQ(second.whole, 1);
    EXPECT_EQ(second.gesture, 1u);

    // The same halves 450 ms apart fall into two gestures, so the first is lost.
    WheelStepAccumulator paused;
    accumulate_wheel_steps(paused, kWheelTargetArea, 0.5f, t0);
    const auto late = accumulate_wheel_steps(paused, kWheelTargetArea, 0.5f, t0 + 450ms);
    EXPECT_EQ(late.whole, 0);
    EXPECT_EQ(late.gesture, 2u);
}

TEST(WheelSteps, LimitsReversalsTargetsAndNonFiniteSteps) {
    const auto t0 = Clock::now();
    WheelStepAccumulator acc;
    // One call gives at most 32 steps in either direction.
    EXPECT_EQ(accumulate_wheel_steps(acc, 3, 100.0f, t0).whole, 32);
    EXPECT_EQ(accumulate_wheel_steps(acc, 3, -100.0f, t0).whole, -32);

    WheelStepAccumulator reversed;
    accumulate_wheel_steps(reversed, 3, 0.75f, t0);
    EXPECT_EQ(accumulate_wheel_steps(reversed, 3, -0.5f, t0 + 10ms).whole, 0);  // 0.75 dropped
    // Had the 0.75 been kept, the sum would be -0.25 and no step would come out.
    EXPECT_EQ(accumulate_wheel_steps(reversed, 3, -0.5f, t0 + 20ms).whole, -1);

    WheelStepAccumulator other;
    accumulate_wheel_steps(other, 3, 0.75f, t0);
    const auto switched = accumulate_wheel_steps(other, kWheelTargetArea, 0.5f, t0 + 10ms);
    EXPECT_EQ(switched.whole, 0);  // a new target starts a new gesture
    EXPECT_EQ(switched.gesture, 2u);

    WheelStepAccumulator nan;
    EXPECT_EQ(accumulate_wheel_steps(nan, 3, std::nanf(""), t0).whole, 0);
    // The NaN is ignored entirely: not even its target is taken.
    EXPECT_EQ(nan.target(), kWheelTargetNone);
}

}  // namespace
}  // namespace brivanta::capture_view
