/*
 * Reads the monotonic and boot-time clocks and hands them out as nanoseconds, 100-nanosecond ticks
 * or milliseconds.
 */
#include "core/time.hpp"

#include <ctime>

#include "core/checked_math.hpp"

namespace brivanta::core {
namespace {

std::int64_t clock_ns(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::int64_t qpc_now() { return clock_ns(CLOCK_MONOTONIC); }

std::optional<std::uint64_t> monotonic_now_qpc() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0 || now.tv_sec < 0 || now.tv_nsec < 0) return std::nullopt;
    // In ticks of 100 ns, 2 s and 350 ns give 20'000'000 + 3, the remainder being cut off; a
    // product beyond 64 bits gives none.
    const auto whole = checked_mul(static_cast<std::uint64_t>(now.tv_sec), std::uint64_t{10'000'000});
    if (!whole) return std::nullopt;
    return checked_add(*whole, static_cast<std::uint64_t>(now.tv_nsec) / 100u);
}

std::uint64_t tick_ms() { return static_cast<std::uint64_t>(clock_ns(CLOCK_BOOTTIME) / 1'000'000); }

}  // namespace brivanta::core
