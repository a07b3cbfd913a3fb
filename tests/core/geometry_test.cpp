#include "core/geometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace brivanta::core {
namespace {

TEST(PointsBounds, IgnoresNaNAndFallsBackToZero) {
    const float nan = std::nanf("");
    EXPECT_EQ(points_bounds({}), (RectF{0, 0, 0, 0}));
    const std::vector<PointF> all_nan_x{{nan, 1}, {nan, 5}};
    EXPECT_EQ(points_bounds(all_nan_x), (RectF{0, 0, 0, 0}));
    const std::vector<PointF> one{{3, 4}};
    EXPECT_EQ(points_bounds(one), (RectF{3, 4, 0, 0}));
    const std::vector<PointF> mixed{{3, 4}, {nan, 100}, {-1, nan}, {5, -2}};
    EXPECT_EQ(points_bounds(mixed), (RectF{-1, -2, 6, 102}));
    const PointF quad[4] = {{0, 5}, {5, 0}, {10, 5}, {5, 10}};
    EXPECT_EQ(quad_bounds(quad), (RectF{0, 0, 10, 10}));
}

TEST(PointsAreTranslation, ToleranceGrowsWithMagnitude) {
    const std::vector<PointF> cached{{100, 100}, {120, 90}};
    const auto moved = [&](float error) {
        return std::vector<PointF>{{105 + error, 103}, {125, 93 - error}};
    };
    EXPECT_TRUE(points_are_translation(cached, moved(0.0005f), 5, 3));
    EXPECT_FALSE(points_are_translation(cached, moved(0.01f), 5, 3));
    EXPECT_FALSE(points_are_translation(cached, std::vector<PointF>{{105, 103}}, 5, 3));
    const std::vector<PointF> far{{1e6f, 0}};
    const std::vector<PointF> far_moved{{1e6f + 0.25f, 0}};  // within 4 ulps at 1e6 (0.48)
    EXPECT_TRUE(points_are_translation(far, far_moved, 0, 0));
}

// What is left of a rectangle outside another, against the pixels counted one by one: every pixel
// of `a` lies in exactly one part when outside `b`, in none when inside.
TEST(SubtractRects, PartsCoverExactlyThePixelsOutside) {
    using R = Rect<std::uint32_t>;
    const R a{10, 20, 30, 15};
    for (const R& b : {R{15, 24, 6, 5}, R{0, 0, 12, 22}, R{35, 30, 50, 50}, R{10, 20, 30, 15}, R{50, 50, 3, 3},
                       R{0, 25, 100, 2}}) {
        SCOPED_TRACE(::testing::Message() << b.x << "," << b.y << " " << b.width << "x" << b.height);
        const auto parts = subtract(a, b);
        for (std::uint32_t y = 0; y < 60; ++y) {
            for (std::uint32_t x = 0; x < 60; ++x) {
                const auto inside = [&](const R& r) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; };
                const int count = static_cast<int>(std::count_if(parts.begin(), parts.end(), inside));
                ASSERT_EQ(count, inside(a) && !inside(b) ? 1 : 0) << x << "," << y;
            }
        }
    }
}

TEST(PixelCenterInRect, MapsAPixelsCentreAndRefusesWhatLiesOutside) {
    // A 100 × 40 source drawn into a 250 × 60 rectangle at (10, 20): 2.5 and 1.5 per pixel.
    const Rect<double> rect{10, 20, 250, 60};
    struct Case {
        double x, y;
        std::optional<Point<double>> expected;
    };
    const Case cases[] = {
        {0, 0, Point<double>{10 + 1.25, 20 + 0.75}},
        {99, 39, Point<double>{10 + 247.5 + 1.25, 20 + 58.5 + 0.75}},  // the last column and row
        {12.5, 7, Point<double>{10 + 13 * 2.5, 20 + 7.5 * 1.5}},
        {99.5, 0, std::nullopt},
        {-0.5, 0, std::nullopt},
        {0, 39.25, std::nullopt},
        {std::nan(""), 0, std::nullopt},
        {0, INFINITY, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto mapped = pixel_center_in_rect(c.x, c.y, 100, 40, rect);
        ASSERT_EQ(mapped.has_value(), c.expected.has_value()) << c.x << ", " << c.y;
        if (!mapped) continue;
        EXPECT_DOUBLE_EQ(mapped->x, c.expected->x) << c.x;
        EXPECT_DOUBLE_EQ(mapped->y, c.expected->y) << c.y;
    }
    EXPECT_FALSE(pixel_center_in_rect(0, 0, 0, 40, rect));
    EXPECT_FALSE(pixel_center_in_rect(0, 0, 100, 40, {10, 20, 0, 60}));
    EXPECT_FALSE(pixel_center_in_rect(0, 0, 100, 40, {10, 20, -5, 60}));
    EXPECT_FALSE(pixel_center_in_rect(0, 0, 100, 40, {10, 20, 250, std::nan("")}));
    EXPECT_FALSE(pixel_center_in_rect(0, 0, 100, 40, {1e308, 20, 1e308, 60}));  // its right edge overflows
    // So small beside its left edge that left + width rounds back to left.
    EXPECT_FALSE(pixel_center_in_rect(0, 0, 100, 40, {1e17, 20, 1, 60}));
}

}  // namespace
}  // namespace brivanta::core
