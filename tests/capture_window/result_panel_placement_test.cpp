/*
 * Checks that positions are sorted by their distance to a reference in one fixed order, with ties,
 * infinities, NaN and signed zeros included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>
#include "capture_window/result_panel_placement.hpp"

namespace brivanta::capture_window {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(SortByDistanceTo, NearestFirstInTotalOrder) {
    struct Case {
        const char* name;
        std::vector<double> positions;
        double reference;
        std::vector<double> want;
    };
    // Around 10, the positions 9 and 11 are both 1 away and 8 and 12 both 2 away; each tie goes to
    // the smaller position.
    const Case cases[] = {
        {"equal distances by position", {12, 8, 9, 11}, 10, {9, 11, 8, 12}},
        {"NaN last", {kNaN, 3, -1}, 0, {-1, 3, kNaN}},
        {"infinite distance before NaN", {kNaN, INFINITY, 1}, 0, {1, INFINITY, kNaN}},
        {"negative zero first", {0.0, -0.0, 0.0}, 0, {-0.0, 0.0, 0.0}},
        {"empty", {}, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sort works in place, so it gets a copy of the constant case.
        auto positions = c.positions;
        sort_by_distance_to(positions, c.reference);
        ASSERT_EQ(positions.size(), c.want.size());
        for (std::size_t i = 0; i < positions.size(); ++i) {
            SCOPED_TRACE(i);
            // NaN equals nothing, itself included, so it needs a check of its own.
            if (std::isnan(c.want[i])) {
                EXPECT_TRUE(std::isnan(positions[i]));
            } else {
                EXPECT_EQ(positions[i], c.want[i]);
                // −0.0 and 0.0 compare equal, so only the sign bit shows their order.
                EXPECT_EQ(std::signbit(positions[i]), std::signbit(c.want[i]));
            }
        }
    }
}

}  // namespace
}  // namespace brivanta::capture_window
