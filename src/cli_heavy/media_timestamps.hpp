#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

// The timestamps of the console's media self-tests: exact 30-frames-per-second presentation times
// and durations in the 100-nanosecond units the codec benchmark reports.
namespace brivanta::cli_heavy {

// Appends the presentation time n / 30 s of each frame n in [first, end), truncated to whole
// nanoseconds.
void frame_times_30fps(std::uint32_t first, std::uint32_t end, std::vector<std::chrono::nanoseconds>& times);

// Each duration in 100-nanosecond units, the remainder dropped.
std::vector<std::int64_t> durations_to_hns(const std::vector<std::chrono::nanoseconds>& durations);

}  // namespace brivanta::cli_heavy
