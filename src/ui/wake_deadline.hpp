#pragma once

#include <chrono>
#include <optional>
#include <span>

namespace brivanta::ui {

using Instant = std::chrono::steady_clock::time_point;

// The earliest of `start` and, for each pending instant, that instant + 220 ms when still in the
// future, or the instant itself when already due.
std::optional<Instant> earliest_wake_deadline(std::optional<Instant> start,
                                              std::span<const std::optional<Instant>> pending, Instant now);

}  // namespace brivanta::ui
