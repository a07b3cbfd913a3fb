/*
 * Checks the ellipse path used for pencil strokes: an index is turned into an angle at 300 steps
 * per turn, and the rounded point on an ellipse 15 wide and 30 high in radius is appended to the
 * caller's list. The centre lies 360 right of and 320 below the base point. The cases cover the
 * quarters of the turn, one whole turn, an empty range and the unsigned limit.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "selftest/pencil_strokes.hpp"

namespace brivanta::selftest {
namespace {

using PathPoint = core::Point<std::uint32_t>;

std::vector<PathPoint> path(std::uint32_t x, std::uint32_t y, std::int32_t first, std::int32_t last) {
    // Starts from an empty list, so its size is exactly the number of points one call appended.
    std::vector<PathPoint> out;
    pencil_ellipse_path(x, y, first, last, out);
    return out;
}

TEST(PencilEllipsePath, MarksTheTurnAtItsQuarters) {
    struct Case {
        const char* name;
        std::int32_t index;
        PathPoint want;
    };
    // Index 75 is 75/300 of a turn, 90 degrees: the cosine is 0 and the sine 1, giving (360, 320 +
    // 30). Rows grow downwards, so that point is below the centre.
    constexpr Case kCases[] = {
        {"start, right of the centre", 0, {375, 320}},
        {"a quarter turn: below", 75, {360, 350}},
        {"half a turn: left", 150, {345, 320}},
        {"three quarters: above", 225, {360, 290}},
        {"the full turn is the start", 300, {375, 320}},
        {"a negative index turns back: above", -75, {360, 290}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const auto points = path(0, 0, c.index, c.index);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0], c.want);
    }
}

// The scenario's call: 301 points on the ellipse about (base + 360, base + 320), each within half
// a pixel of the exact curve, in index order, closing on the first.
TEST(PencilEllipsePath, TheScenariosCallIsOneClosedTurnAboutTheShiftedCentre) {
    const std::uint32_t bx = 1000, by = 37;
    const auto points = path(bx, by, 0, 300);
    ASSERT_EQ(points.size(), 301u);
    EXPECT_EQ(points.front(), points.back());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(i);
        const double angle = 2 * std::numbers::pi * static_cast<double>(i) / 300.0;
        // Rounding to whole pixels costs up to 0.5; the extra 1e-4 absorbs floating-point error
        // where the exact value lies close to a half.
        EXPECT_NEAR(points[i].x, bx + 360 + 15 * std::cos(angle), 0.5 + 1e-4);
        EXPECT_NEAR(points[i].y, by + 320 + 30 * std::sin(angle), 0.5 + 1e-4);
    }
}

TEST(PencilEllipsePath, AppendsNothingForAnEmptyRangeAndKeepsWhatTheListHeld) {
    std::vector<PathPoint> out{{7, 7}};
    // A first index above the last is an empty range, not a walk backwards.
    pencil_ellipse_path(0, 0, 5, 4, out);
    ASSERT_EQ(out.size(), 1u);
    pencil_ellipse_path(0, 0, 0, 1, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], (PathPoint{7, 7}));
    EXPECT_EQ(out[1], (PathPoint{375, 320}));
}

TEST(PencilEllipsePath, ClampsAtTheTopOfTheUnsignedRange) {
    // 4294967000 + 375 passes the largest 32-bit value by 80; wrapping would give 79, so the
    // result must stick at the maximum instead.
    const auto points = path(4'294'967'000u, 4'294'967'295u, 0, 0);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], (PathPoint{4'294'967'295u, 4'294'967'295u}));
}

}  // namespace
}  // namespace brivanta::selftest
