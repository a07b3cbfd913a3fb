#include "core/time.hpp"

#include <chrono>

#include <gtest/gtest.h>

namespace brivanta::core {
namespace {

TEST(MonotonicNowQpc, AdvancesInHundredNanosecondTicks) {
    const auto before = monotonic_now_qpc();
    const auto steady = std::chrono::steady_clock::now();
    const auto after = monotonic_now_qpc();
    ASSERT_TRUE(before && after);
    EXPECT_LE(*before, *after);
    // The same clock as steady_clock on Linux, counted in 100 ns.
    const auto ticks = static_cast<std::uint64_t>(steady.time_since_epoch().count() / 100);
    EXPECT_LE(*before, ticks);
    EXPECT_LE(ticks, *after);
}


}  // namespace
}  // namespace brivanta::core
