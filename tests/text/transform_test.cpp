#include "text/transform.hpp"

#include <gtest/gtest.h>

namespace brivanta::text {
namespace {

// Scale 2 × 3, a shear and an offset: no two entries alike, so a swapped entry shows.
constexpr Transform kSheared{2, 0.5, -1, 3, 7, -4};

TEST(Transform, MapsByItsEntries) {
    const core::Point<double> p = kSheared.map({5, 2});
    EXPECT_DOUBLE_EQ(p.x, 2 * 5 + -1 * 2 + 7);
    EXPECT_DOUBLE_EQ(p.y, 0.5 * 5 + 3 * 2 - 4);
    EXPECT_DOUBLE_EQ(kSheared.determinant(), 2 * 3 - 0.5 * -1);
    const core::Point<double> moved = Transform::translation(7, -4).map({5, 2});
    EXPECT_DOUBLE_EQ(moved.x, 12);
    EXPECT_DOUBLE_EQ(moved.y, -2);
}

TEST(Transform, InverseMapsBack) {
    const auto inverse = kSheared.inverted();
    ASSERT_TRUE(inverse);
    for (const core::Point<double> p : {core::Point<double>{0, 0}, {5, 2}, {-13.5, 40}}) {
        const core::Point<double> back = inverse->map(kSheared.map(p));
        EXPECT_NEAR(back.x, p.x, 1e-12);
        EXPECT_NEAR(back.y, p.y, 1e-12);
    }
    // Both rows proportional: everything lands on one line, which nothing maps back from.
    EXPECT_FALSE((Transform{1, 2, 2, 4, 0, 0}.inverted()));
}

} // namespace
} // namespace brivanta::text
