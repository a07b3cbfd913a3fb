#include "core/time.hpp"

#include <ctime>

namespace brivanta::core {
namespace {

std::int64_t clock_ns(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace

std::int64_t qpc_now() { return clock_ns(CLOCK_MONOTONIC); }

std::uint64_t tick_ms() { return static_cast<std::uint64_t>(clock_ns(CLOCK_BOOTTIME) / 1'000'000); }

}  // namespace brivanta::core
