#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <utility>

#include "core/error.hpp"

// The cancel fence of the self-test scenarios: a step of production code wrapped so that, after it
// has succeeded, it waits until the scenario lets it return. The scenario arms the fence, waits
// for `reached`, performs its cancellation or inspection while the step's caller is held, and
// sets `released`. Nothing clears a flag, so a released fence stays open for the rest of the run.
namespace brivanta::selftest {

// Shared by the scenario's thread and the thread that runs the wrapped step; each flag is written
// by one side and read by the other, without a lock.
struct CancelFence {
    // How long a held step waits for the scenario: a scenario that dies or forgets the fence must
    // not leave the capture thread waiting for good.
    static constexpr std::chrono::milliseconds kDefaultLimit{15'000};

    explicit CancelFence(std::chrono::milliseconds wait_limit = kDefaultLimit) : limit(wait_limit) {}

    std::atomic<bool> armed{false};     // set by the scenario to make the wrapper hold
    std::atomic<bool> reached{false};   // set by the wrapper after a successful step while armed
    std::atomic<bool> released{false};  // set by the scenario to let the wrapper go on
    const std::chrono::milliseconds limit;
};

// After a successful step: nothing while the fence is not armed; otherwise marks it reached and
// waits (polling every millisecond) until it is released, failing with "自有采集取消栅栏超时"
// (kind timeout) once its limit has passed on the monotonic clock.
core::Result<void> hold_at_cancel_fence(CancelFence& fence);

// Runs `step(args...)`, which returns a `Result`. An error comes back at once and unchanged; a
// success is held at the fence as `hold_at_cancel_fence` says and then returned, or replaced by
// the fence's time-out error (the step's own effect stays).
template <class Step, class... Args>
auto call_with_cancel_fence(CancelFence& fence, Step&& step, Args&&... args) {
    auto result = std::invoke(std::forward<Step>(step), std::forward<Args>(args)...);
    if (!result) return result;
    if (auto held = hold_at_cancel_fence(fence); !held) return decltype(result)(std::move(held).error());
    return result;
}

}  // namespace brivanta::selftest
