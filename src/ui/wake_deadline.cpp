/*
 * Picks the next wake time, skipping empty entries; with no time at all the result is empty.
 */
#include "ui/wake_deadline.hpp"

namespace brivanta::ui {

namespace {

constexpr auto kWakeDelay = std::chrono::milliseconds(220);

}  // namespace

std::optional<Instant> earliest_wake_deadline(std::optional<Instant> start,
                                              std::span<const std::optional<Instant>> pending, Instant now) {
    std::optional<Instant> earliest = start;
    for (const auto& instant : pending) {
        if (!instant) continue;
        // With now at 1000 ms, an instant at 900 gives 1120; one at 700 stays 700, as 920 has
        // passed.
        const Instant candidate = *instant + kWakeDelay > now ? *instant + kWakeDelay : *instant;
        if (!earliest || candidate < *earliest) earliest = candidate;
    }
    return earliest;
}

}  // namespace brivanta::ui
