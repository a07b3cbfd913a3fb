/*
 * Turns frame numbers into presentation times and durations into 100 ns units, using integer
 * arithmetic throughout.
 */
#include "cli_heavy/media_timestamps.hpp"

namespace brivanta::cli_heavy {

void frame_times_30fps(std::uint32_t first, std::uint32_t end, std::vector<std::chrono::nanoseconds>& times) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    for (std::uint32_t n = first; n < end; ++n) {
        const std::int64_t whole = n / 30;
        // Frame 31 gives 1,033,333,333 ns, of which the remainder 33,333,333 is kept and the whole
        // second is added back below.
        const std::int64_t fraction = (std::int64_t{n} * kSecond / 30) % kSecond;
        times.emplace_back(whole * kSecond + fraction);
    }
}

std::vector<std::int64_t> durations_to_hns(const std::vector<std::chrono::nanoseconds>& durations) {
    std::vector<std::int64_t> units;
    units.reserve(durations.size());
    for (const auto duration : durations) units.push_back(duration.count() / 100);
    return units;
}

}  // namespace brivanta::cli_heavy
