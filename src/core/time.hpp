#pragma once

#include <cstdint>
#include <optional>

namespace brivanta::core {

// The performance counter of the design: CLOCK_MONOTONIC in nanoseconds, so values taken in
// different processes on one machine compare directly.
inline constexpr std::int64_t kQpcFrequency = 1'000'000'000;

std::int64_t qpc_now();

// Milliseconds between two counter values, for the durations that diagnostics print.
inline double qpc_elapsed_ms(std::int64_t from, std::int64_t to) {
    return static_cast<double>(to - from) / 1e6;
}

// The players' and the recording controls' time base: CLOCK_MONOTONIC in 100-nanosecond ticks;
// none when the clock cannot be read or its value does not fit in 64 bits of ticks.
std::optional<std::uint64_t> monotonic_now_qpc();

// The cross-process millisecond tick (CLOCK_BOOTTIME), which keeps counting across suspend.
std::uint64_t tick_ms();

}  // namespace brivanta::core
