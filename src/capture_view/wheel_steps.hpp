#pragma once

#include <chrono>
#include <cstdint>

#include "capture_view/state/wheel_step_accumulator.hpp"

// Wheel notches (`ui::wheel_notches`) as steps: the shared accumulator that turns fractions of a
// notch into whole steps within one wheel gesture.
namespace brivanta::capture_view {

struct WheelSteps {
    std::int32_t whole = 0;
    std::uint64_t gesture = 0;
};

// Adds `steps` for `target` at `now`: a pause of 450 ms or more, or another target, starts a new
// gesture; a single event counts at most 32 notches; a remainder of the opposite sign is dropped.
WheelSteps accumulate_wheel_steps(WheelStepAccumulator& accumulator, std::uint8_t target, float steps,
                                  std::chrono::steady_clock::time_point now);

}  // namespace brivanta::capture_view
