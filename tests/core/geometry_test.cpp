#include "core/geometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

}  // namespace
}  // namespace brivanta::core
