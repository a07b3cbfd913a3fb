#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/drag_autoscroll.hpp"

// The viewport is 100 … 200 points high, so its edge bands are 24 points: the text scrolls up
// from above 124 and down from below 176, at 720 points a second at full strength.
namespace brivanta::ui {
namespace {

TEST(DragAutoscroll, TheSpeedGrowsTowardsTheEdgeAndALateFrameMovesAtMostFiftyMilliseconds) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float offset, overflow, pointer_y;
        double elapsed;
        AutoscrollStep step;
    } cases[] = {
        {"below the bottom: full speed down", -10, 500, 260, 0.02, {true, -24.4F}},
        {"half into the bottom band", -10, 500, 188, 0.02, {true, -17.2F}},
        {"a stalled frame moves 50 ms", -10, 500, 300, 1.0, {true, -46}},
        {"above the top: full speed up", -100, 500, 50, 0.02, {true, -85.6F}},
        {"a quarter into the top band", -100, 500, 118, 0.02, {true, -96.4F}},
        {"the middle moves nothing", -10, 500, 150, 0.02, {false, -10}},
        {"at the end stays at the end", -500, 500, 260, 0.02, {false, -500}},
        {"near the end stops at it", -495, 500, 260, 0.02, {true, -500}},
        {"at the top stays at the top", 0, 500, 50, 0.02, {false, 0}},
        {"a short text never scrolls", 0, 0, 260, 0.02, {false, 0}},
        {"no time passed", -10, 500, 260, 0, {false, -10}},
        {"an offset past the end", -600, 500, 260, 0.02, {false, -600}},
        {"an offset below zero's side", 5, 500, 50, 0.02, {false, 5}},
        {"a pointer that is not a number", -10, 500, nan, 0.02, {false, -10}},
        {"an endless overflow", -10, inf, 260, 0.02, {false, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto step = drag_autoscroll(100, 200, c.offset, c.overflow, c.pointer_y, c.elapsed);
        EXPECT_EQ(step.changed, c.step.changed);
        EXPECT_NEAR(step.offset, c.step.offset, 1e-4);
    }
}

TEST(DragAutoscroll, AShortViewportNarrowsTheBandsToHalfItsHeight) {
    // 20 points high: the bands are 10, so 5 points below the top is half strength.
    const auto step = drag_autoscroll(0, 20, -50, 100, 5, 0.05);
    EXPECT_TRUE(step.changed);
    EXPECT_NEAR(step.offset, -50 + 0.05 * 0.5 * 720, 1e-4);
}

TEST(DragAutoscroll, RoundingNeverCarriesTheTextFartherThanTheStep) {
    // Near 2^24 floats lie 1 apart: a 0.6-point step would round to a whole point, so it stays.
    const float offset = -16'777'000.0F;
    const double elapsed = 0.6 / 720;
    const auto step = drag_autoscroll(0, 100, offset, 20'000'000, 200, elapsed);
    EXPECT_LE(std::abs(double{step.offset} - offset), 0.6 + 1e-9);
    EXPECT_FALSE(step.changed);
}

}  // namespace
}  // namespace brivanta::ui
