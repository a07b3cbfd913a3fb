#include "vector/pencil_samples.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace brivanta::vector {
namespace {

TEST(PenSamples, CurrentPositionRoundedAwayFromZero) {
    PenSampleCursor cursor;
    begin_pen_samples(cursor, ScreenPoint{-1920, 0}, {4, 4}, 10);
    EXPECT_TRUE(cursor.valid);
    const auto samples = gather_pen_samples(cursor, ScreenPoint{-1920, 0}, {10.5f, -10.5f}, 20);
    EXPECT_EQ(samples, (std::vector<PointF>{{11, -11}}));
    EXPECT_EQ(cursor.screen_x, -1909);
    EXPECT_EQ(cursor.time_ms, 20u);
    EXPECT_EQ(gather_pen_samples(cursor, ScreenPoint{0, 0}, {NAN, 3e10f}, 30), (std::vector<PointF>{{0, 2147483647.0f}}));
    EXPECT_EQ(gather_pen_samples(cursor, std::nullopt, {1, 2}, 40), (std::vector<PointF>{{1, 2}}));
    EXPECT_FALSE(cursor.valid);  // no client origin: the next event starts afresh
}

}  // namespace
}  // namespace brivanta::vector
