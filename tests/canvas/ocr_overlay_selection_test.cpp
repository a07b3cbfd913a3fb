/*
 * Checks which rectangle stands for a text selection: the given one if there is one, otherwise the
 * smallest upright rectangle round all box corners. Corners that give no finite rectangle with a
 * real extent must yield nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include "canvas/text_result/ocr_overlay_selection.hpp"

namespace brivanta::canvas {
namespace {

using core::PointF;
using core::RectF;
using Quad = std::array<PointF, 4>;

TEST(SelectionRectOrBounds, GivenRectWinsElseBoundsOfTheBoxes) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Quad a = {{{10, 20}, {30, 20}, {30, 28}, {10, 28}}};
    const Quad b = {{{5, 40}, {25, 42}, {24, 50}, {4, 48}}};
    struct Case {
        const char* name;
        std::optional<RectF> given;
        std::vector<Quad> boxes;
        std::optional<RectF> want;
    };
    // For a and b, x runs from 4 to 30 and y from 20 to 50, so the bounds are {4, 20, 26, 30}. In
    // the last row each corner is finite, but the width of 6e38 is more than a float holds. A NaN
    // needs its own check, as comparisons with it are false and a plain minimum could pass over
    // it.
    const Case cases[] = {
        {"given with empty selection", RectF{1, 2, 3, 4}, {}, RectF{1, 2, 3, 4}},
        {"given over boxes", RectF{1, 2, 3, 4}, {a}, RectF{1, 2, 3, 4}},
        {"bounds of all corners", std::nullopt, {a, b}, RectF{4, 20, 26, 30}},
        {"no boxes", std::nullopt, {}, std::nullopt},
        {"flat extent", std::nullopt, {{{{0, 5}, {9, 5}, {9, 5}, {0, 5}}}}, std::nullopt},
        {"infinite corner", std::nullopt, {a, {{{inf, 1}, {2, 1}, {2, 3}, {1, 3}}}}, std::nullopt},
        {"NaN corner", std::nullopt, {a, {{{nan, 60}, {1, 1}, {2, 2}, {3, 3}}}}, std::nullopt},
        {"extent overflows",
         std::nullopt,
         {{{{-3e38F, 0}, {3e38F, 0}, {3e38F, 1}, {-3e38F, 1}}}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selection_rect_or_bounds(c.given, c.boxes), c.want);
    }
}

}  // namespace
}  // namespace brivanta::canvas
