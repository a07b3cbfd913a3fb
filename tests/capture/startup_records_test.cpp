/*
 * Checks the age of a startup request and the text form of trace times, where a missing value has
 * its own outcome.
 */
#include <gtest/gtest.h>

#include "capture/startup_records.hpp"
#include "core/time.hpp"

namespace brivanta::capture {
namespace {

TEST(StartupRecords, RequestAgeNeedsAStampNotLaterThanNow) {
    EXPECT_FALSE(startup_request_age_ms(std::nullopt));
    EXPECT_FALSE(startup_request_age_ms(core::qpc_now() + 60'000'000'000));
    // The clock counts nanoseconds, so this is 250 ms ago; the age can only grow before it is
    // measured.
    const auto age = startup_request_age_ms(core::qpc_now() - 250'000'000);
    ASSERT_TRUE(age);
    EXPECT_GE(*age, 250.0);
}

TEST(StartupRecords, MillisecondsHaveThreeDecimalsOrNull) {
    EXPECT_EQ(format_trace_ms(1.5), "1.500");
    EXPECT_EQ(format_trace_ms(0.0004), "0.000");
    EXPECT_EQ(format_trace_ms(std::nullopt), "null");
}

}  // namespace
}  // namespace brivanta::capture
