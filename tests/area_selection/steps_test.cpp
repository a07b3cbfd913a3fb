/*
 * Checks resizing in steps: grow_area changes the whole area at once, while step_area picks the
 * sides from the pointer's place. Positive steps move sides out, negative ones in, and neither
 * leaves the canvas or shrinks a side below one pixel.
 */
#include "area_selection/steps.hpp"

#include <gtest/gtest.h>

namespace brivanta::area_selection {
namespace {

TEST(AreaSteps, GrowsAndShrinksInsideTheCanvas) {
    const Area canvas{0, 0, 100, 100};
    // The narrower side sets the limit: a width of 5 allows 2 per side, so the height drops only
    // from 9 to 5.
    EXPECT_EQ(grow_area({10, 10, 5, 9}, -100, canvas), (Area{12, 12, 1, 5}));
    EXPECT_EQ(grow_area({0, 20, 10, 10}, 50, canvas), (Area{0, 0, 100, 100}));
    // Growth blocked on one side goes to the other: the width still becomes 20, and x is held at
    // 0.
    EXPECT_EQ(grow_area({0, 20, 10, 10}, 5, canvas), (Area{0, 15, 20, 20}));
    EXPECT_EQ(grow_area({30, 40, 7, 11}, 0, canvas), (Area{30, 40, 7, 11}));
    EXPECT_FALSE(grow_area({0, 0, 1, 1}, 1, {1, 0, 100, 100}));
    EXPECT_FALSE(grow_area({95, 0, 10, 10}, 1, canvas));  // does not fit
}

TEST(AreaSteps, TheWheelMovesTheEdgesUnderThePointer) {
    const Area canvas{0, 0, 800, 600};
    const Area area{10, 20, 400, 300};  // right 410, bottom 320
    struct Case {
        const char* name;
        Pixel pointer;
        std::int32_t steps;
        std::optional<Area> expected;
    };
    // For the corner, the left edge stops after 10 of 15 steps while the bottom takes all 15, from
    // 320 to 335.
    const Case cases[] = {
        {"the right edge out", {410, 100}, 5, Area{10, 20, 405, 300}},
        {"the bottom-left corner out, the left stopped by the canvas", {10, 320}, 15, Area{0, 20, 410, 315}},
        {"the top edge in", {200, 20}, -3, Area{10, 23, 400, 297}},
        // Inside, every side moves by what the nearest canvas edge leaves (10 on the left).
        {"inside, out", {200, 100}, 25, Area{0, 10, 420, 320}},
        {"inside, in", {200, 100}, -4, Area{14, 24, 392, 292}},
        {"outside the band", {500, 100}, 5, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(step_area(area, c.pointer, c.steps, 6.0F, canvas), c.expected);
    }
    // An edge moved in stops one pixel from its opposite.
    EXPECT_EQ(step_area({10, 20, 3, 300}, {13, 100}, -10, 1.0F, canvas), (Area{10, 20, 1, 300}));
}

}  // namespace
}  // namespace brivanta::area_selection
