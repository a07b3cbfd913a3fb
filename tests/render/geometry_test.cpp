/*
 * Checks the float geometry that decides which pixels a shape touches: bounds of points, rounding
 * out to canvas pixels, containment in a rotated rounded rectangle, and recognising a moved copy
 * of a point list. Containment is the reference for the pixel mask, which is compared with it at
 * pixel centres. NaN, infinite and huge inputs must give a defined answer in the cases here,
 * because converting such floats to integers directly is undefined.
 */
#include "render/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brivanta::geometry {
namespace {

TEST(PointsBounds, IgnoresNaNAndFallsBackToZero) {
    const float nan = std::nanf("");
    EXPECT_EQ(points_bounds({}), (RectF{0, 0, 0, 0}));
    const std::vector<PointF> all_nan_x{{nan, 1}, {nan, 5}};
    // The y values 1 and 5 are usable, yet one axis without a number makes the whole result zero
    // rather than {0, 1, 0, 4}.
    EXPECT_EQ(points_bounds(all_nan_x), (RectF{0, 0, 0, 0}));
    const std::vector<PointF> one{{3, 4}};
    EXPECT_EQ(points_bounds(one), (RectF{3, 4, 0, 0}));
    const std::vector<PointF> mixed{{3, 4}, {nan, 100}, {-1, nan}, {5, -2}};
    // NaN is dropped per coordinate, not per point: {nan, 100} still sets the bottom edge, so y
    // runs from -2 to 100, a height of 102.
    EXPECT_EQ(points_bounds(mixed), (RectF{-1, -2, 6, 102}));
    const PointF quad[4] = {{0, 5}, {5, 0}, {10, 5}, {5, 10}};
    EXPECT_EQ(quad_bounds(quad), (RectF{0, 0, 10, 10}));
}

TEST(PixelRectInCanvas, CoversTouchedPixelsInsideTheCanvas) {
    const PixelRect canvas{0, 0, 100, 50};
    struct Case { const char* name; RectF rect; std::optional<PixelRect> want; };
    // Left and top round down, right and bottom round up, then the canvas clips. The first case
    // spans x 10.2 to 13.3, so pixels 10 to 13, and y 5.9 to 6.1, which is only 0.2 high but
    // touches rows 5 and 6. With a NaN x both the left and right edges become 0, so no width
    // remains.
    const Case cases[] = {
        {"fractional edges", {10.2f, 5.9f, 3.1f, 0.2f}, PixelRect{10, 5, 4, 2}},
        {"entirely left", {-20, 5, 10, 10}, std::nullopt},
        {"clipped at the far edges", {90.5f, 45, 100, 100}, PixelRect{90, 45, 10, 5}},
        {"huge values saturate", {-1e30f, -1e30f, 3e30f, 3e30f}, PixelRect{0, 0, 100, 50}},
        {"NaN becomes zero", {std::nanf(""), 0, 5, 5}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pixel_rect_in_canvas(c.rect, canvas), c.want);
    }
}

// Builds a 100 × 100 square turned about its centre (50, 50), filling the derived fields by hand,
// so they must agree with each other.
EffectShape square_shape(float radius, float degrees) {
    EffectShape shape;
    shape.bounds = {0, 0, 100, 100};
    shape.centre_x = 50;
    shape.centre_y = 50;
    const float radians = degrees * 3.14159265f / 180.0f;
    shape.cosine = std::cos(radians);
    // The cosine with the negated sine is the turn by the opposite angle, which brings a point
    // back into the square's unrotated axes.
    shape.negated_sine = -std::sin(radians);
    shape.radius = radius;
    const int quarter = static_cast<int>(degrees) / 90;
    // Float cosines of 90 degrees are not exactly 0, so exact quarter turns are flagged and
    // counted apart: 270 gives quarter 3, and 0 counts as a quarter turn with quarter 0. For 30
    // degrees the flag is false.
    shape.quarter_turn = std::fmod(degrees, 90.0f) == 0.0f;
    shape.quarter = static_cast<std::uint8_t>(quarter & 3);
    return shape;
}

TEST(EffectShapeContains, RoundedCornersAndSides) {
    for (float degrees : {0.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(degrees);
        const EffectShape shape = square_shape(10, degrees);
        // The corner arc is centred at (10, 10); (1, 1) lies hypot(9, 9) = 12.7 from it, beyond
        // the radius of 10. A square looks the same after each quarter turn, so one set of answers
        // serves all four angles.
        EXPECT_FALSE(effect_shape_contains(shape, 1, 1, 0));    // 1 px inside the box corner
        EXPECT_TRUE(effect_shape_contains(shape, 1, 50, 0));    // 1 px inside a side
        EXPECT_TRUE(effect_shape_contains(shape, 99.5f, 50, 0));
        EXPECT_FALSE(effect_shape_contains(shape, 100.5f, 50, 0));
        // The last argument grows the shape: 0.5 px beyond the side is inside once the margin is
        // 1.
        EXPECT_TRUE(effect_shape_contains(shape, 100.5f, 50, 1));
    }
    EXPECT_FALSE(effect_shape_contains(square_shape(10, 0), std::nanf(""), 5, 0));
    // The point (5, 5) is inside with no margin, so it is the infinite margin itself that is
    // rejected.
    EXPECT_FALSE(effect_shape_contains(square_shape(10, 0), 5, 5, INFINITY));
}

TEST(EffectShapeContains, SharpCornersRotateAboutTheCentre) {
    const EffectShape straight = square_shape(0, 0);
    EXPECT_TRUE(effect_shape_contains(straight, 0.5f, 0.5f, 0));
    EXPECT_FALSE(effect_shape_contains(straight, -0.5f, 0.5f, 0));
    const EffectShape diamond = square_shape(0, 45);
    // Turned back by 45 degrees, (2, 2) lands on an axis 67.9 from the centre, past the half side
    // of 50. The next point lies outside the unrotated bounds, so those bounds alone cannot rule a
    // point out.
    EXPECT_FALSE(effect_shape_contains(diamond, 2, 2, 0));    // the corner turned away
    EXPECT_TRUE(effect_shape_contains(diamond, 50, -19, 0));  // the corner turned up (reaches -20.7)
    EXPECT_FALSE(effect_shape_contains(diamond, 50, -22, 0));
}

// The mask of a whole rectangle says, byte for byte, what the point test says of each pixel centre.
TEST(EffectShapePixelMask, AgreesWithThePointTest) {
    struct Case { const char* name; float radius, degrees; PixelRect rect; };
    const Case cases[] = {
        {"sharp, straight", 0, 0, {0, 0, 101, 101}},     {"sharp, turned 30 degrees", 0, 30, {0, 0, 120, 120}},
        {"sharp, quarter turn", 0, 90, {3, 5, 97, 95}},  {"rounded, straight", 12, 0, {0, 0, 101, 101}},
        {"rounded, turned 60 degrees", 12, 60, {0, 0, 120, 110}}, {"rounded, half turn", 30, 180, {10, 0, 60, 101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectShape shape = square_shape(c.radius, c.degrees);
        // The centre stays at (50, 50) while the middle of these bounds is at y 49.875, so turning
        // about the middle of the bounds would give a different mask.
        shape.bounds = {0.25f, 0.5f, 99.5f, 98.75f};  // edges off the pixel grid
        const auto mask = effect_shape_pixel_mask(shape, c.rect);
        ASSERT_EQ(mask.size(), c.rect.area());
        // The mask is row by row from the rectangle's own corner with no padding, so one running
        // index follows both loops even when the rectangle starts at (3, 5).
        std::size_t i = 0;
        for (std::uint32_t y = c.rect.y; y < c.rect.y + c.rect.height; ++y)
            for (std::uint32_t x = c.rect.x; x < c.rect.x + c.rect.width; ++x, ++i) {
                const bool inside = effect_shape_contains(shape, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0);
                ASSERT_EQ(mask[i], inside ? 1 : 0) << "x " << x << " y " << y;
            }
    }
}

TEST(PointsAreTranslation, ToleranceGrowsWithMagnitude) {
    const std::vector<PointF> cached{{100, 100}, {120, 90}};
    // The error goes into x of the first point and y of the second, so both axes and both points
    // have to be compared.
    const auto moved = [&](float error) {
        return std::vector<PointF>{{105 + error, 103}, {125, 93 - error}};
    };
    EXPECT_TRUE(points_are_translation(cached, moved(0.0005f), 5, 3));
    EXPECT_FALSE(points_are_translation(cached, moved(0.01f), 5, 3));
    // The single point matches, but lists of different lengths are never a translation.
    EXPECT_FALSE(points_are_translation(cached, std::vector<PointF>{{105, 103}}, 5, 3));
    const std::vector<PointF> far{{1e6f, 0}};
    const std::vector<PointF> far_moved{{1e6f + 0.25f, 0}};  // within 4 ulps at 1e6 (0.48)
    EXPECT_TRUE(points_are_translation(far, far_moved, 0, 0));
}

}  // namespace
}  // namespace brivanta::geometry

namespace brivanta::geometry {
namespace {

TEST(PixelRectInCanvas, AnyRectangleOfTheCanvasLimits) {
    // The canvas may start away from zero: x 100 to 150 is cut to 128 to 150, and the result keeps
    // absolute coordinates instead of counting from the canvas corner.
    EXPECT_EQ(pixel_rect_in_canvas({100, 10, 50, 5}, {128, 0, 72, 100}), (PixelRect{128, 10, 22, 5}));
}

}  // namespace
}  // namespace brivanta::geometry
