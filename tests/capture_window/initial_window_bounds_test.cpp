#include "capture_window/initial_window_bounds.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace brivanta::capture_window {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();

TEST(InitialWindowBounds, AtMost320By240CentredInTheDisplay) {
    struct Case {
        core::RectF display;
        core::RectF bounds;
    };
    const Case cases[] = {
        // A wide display: the full 320 × 240, centred ((1920 − 320) / 2, (1080 − 240) / 2).
        {{0, 0, 1920, 1080}, {800, 420, 320, 240}},
        // A primary display placed off the origin, left of and above another.
        {{-1280, -100, 1280, 1024}, {-800, 292, 320, 240}},
        // Smaller than the window in both directions: the display itself.
        {{0, 0, 200, 100}, {0, 0, 200, 100}},
        // Narrow but tall: only the height is cut ((500 − 240) / 2 = 130 below the top).
        {{10, 20, 150, 500}, {10, 150, 150, 240}},
        // The smallest display that counts.
        {{5, 7, 1, 1}, {5, 7, 1, 1}},
        // Odd leftovers give half pixels.
        {{0, 0, 321, 241}, {0.5f, 0.5f, 320, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.display.x << "," << c.display.y << " " << c.display.width << "x"
                                        << c.display.height);
        const auto bounds = initial_window_bounds(c.display);
        ASSERT_TRUE(bounds);
        EXPECT_EQ(*bounds, c.bounds);
    }
}

TEST(InitialWindowBounds, NoBoundsForAnEmptyOrNonFiniteDisplay) {
    const core::RectF refused[] = {
        {0, 0, 0, 100},       {0, 0, 100, 0.5f},   {0, 0, -10, 100},     {kNaN, 0, 100, 100},
        {0, kInf, 100, 100},  {0, 0, kInf, 100},   {0, 0, 100, kNaN},
        // Finite values whose right edge is not.
        {kMax, 0, kMax, 100}, {0, kMax, 100, kMax},
    };
    for (const auto& display : refused) {
        SCOPED_TRACE(testing::Message() << display.x << "," << display.y << " " << display.width << "x"
                                        << display.height);
        EXPECT_FALSE(initial_window_bounds(display));
    }
}

}  // namespace
}  // namespace brivanta::capture_window
