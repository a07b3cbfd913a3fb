/*
 * Tests two calculations over a stack of windows: which parts of a capture area the marked windows
 * cover, with the windows to compose there, and where a point free of viewable windows lies. Both
 * tests run tables of cases. A StackedWindow is written as a rectangle, then whether it is
 * viewable, then whether it is marked; rectangles are x, y, width, height, with right and bottom
 * edges exclusive.
 */
#include <gtest/gtest.h>

#include "platform/capture_exclusion.hpp"

namespace brivanta::platform {
namespace {

using Rect = core::Rect<std::int32_t>;

TEST(CaptureExclusion, CoverHoldsTheMarkedPartsAndTheWindowsReachingThem) {
    const Rect area{100, 50, 400, 300}; // right 500, bottom 350
    struct Case {
        const char* name;
        std::vector<StackedWindow> stack;
        std::vector<Rect> rects;
        // Indices into stack, in stack order; the marked windows themselves are not listed.
        std::vector<std::size_t> composed;
        Rect bounds;
    };
    // In the clipped case the marked window spans x 70 to 150 and y 280 to 400, so the area cuts
    // it to x 100 to 150 and y 280 to 350. In the last case the bounds run from (110, 110) to
    // (330, 205), hence 220 by 95.
    const std::vector<Case> cases = {
        {"nothing marked: nothing to compose",
         {{{0, 0, 800, 600}, true, false}, {{120, 60, 30, 20}, true, false}},
         {},
         {},
         {}},
        {"a marked window that is not viewable leaves nothing out",
         {{{0, 0, 800, 600}, true, false}, {{120, 60, 30, 20}, false, true}},
         {},
         {},
         {}},
        {"a marked window outside the area leaves nothing out",
         {{{0, 0, 800, 600}, true, false}, {{500, 60, 30, 20}, true, true}},
         {},
         {},
         {}},
        // The marked window sticks out past the area's left and bottom edges; the windows below
        // and above it count only where they reach the part inside the area.
        {"one marked window clipped to the area",
         {{{0, 0, 800, 600}, true, false},
          {{60, 300, 90, 100}, true, false},  // meets the part (100..150, 300..350)
          {{60, 320, 30, 100}, true, false},  // meets the marked window outside the area only
          {{70, 280, 80, 120}, true, true},   // the marked window
          {{149, 349, 5, 5}, false, false},   // not viewable
          {{150, 280, 20, 20}, true, false}}, // touches the part's right edge only
         {{100, 280, 50, 70}},
         {0, 1},
         {100, 280, 50, 70}},
        {"two marked windows: one part each, bounds around both, stacking order kept",
         {{{300, 100, 40, 40}, true, false},
          {{310, 110, 20, 30}, true, true},
          {{0, 0, 800, 600}, true, false},
          {{110, 200, 10, 5}, true, true},
          {{112, 202, 100, 2}, true, false}},
         {{310, 110, 20, 30}, {110, 200, 10, 5}},
         {0, 2, 4},
         {110, 110, 220, 95}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto cover = plan_exclusion_cover(c.stack, area);
        EXPECT_EQ(cover.rects, c.rects);
        EXPECT_EQ(cover.composed, c.composed);
        // Bounds are compared only when parts are expected; for an empty cover they are left
        // unchecked.
        if (!c.rects.empty()) {
            EXPECT_EQ(cover.bounds, c.bounds);
        }
    }
}

TEST(CaptureExclusion, UncoveredPointIsWhereNoViewableWindowIs) {
    using Point = core::Point<std::int32_t>;
    struct Case {
        const char* name;
        std::vector<StackedWindow> stack;
        std::optional<Point> want;
    };
    // The root is 100 by 80, so its last pixel is (99, 79). With every corner covered, the two
    // bands leave rows 30 to 49 free, and (0, 30) is the first pixel under the upper one. In the
    // last case the window is marked, yet it still counts as covering.
    const std::vector<Case> cases = {
        {"an empty desktop: its first corner", {}, Point{0, 0}},
        {"a window that is not viewable covers nothing",
         {{{0, 0, 100, 80}, false, false}},
         Point{0, 0}},
        {"the first corner covered: the next free one",
         {{{0, 0, 60, 80}, true, false}, {{60, 0, 40, 50}, true, false}},
         Point{99, 79}},
        {"every corner covered: just below the first window",
         {{{0, 0, 100, 30}, true, false}, {{0, 50, 100, 30}, true, false}},
         Point{0, 30}},
        {"one window over the whole root: none", {{{-4, -4, 120, 90}, true, true}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uncovered_point(c.stack, 100, 80), c.want);
    }
}

} // namespace
} // namespace brivanta::platform
