/*
 * Checks two answers to the question of which points a rounded, turned rectangle covers.
 * effect_shape_contains tests a single point with an optional margin, and its results are compared
 * with distances worked out by hand. effect_shape_pixel_mask answers for a whole pixel rectangle
 * and is then held to the point test, so a change to either has to keep both in step.
 */
#include "annotation/effect_shape.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brivanta::annotation {
namespace {


// Fills in by hand the values the shape keeps ready: a 100 by 100 box turned about (50, 50), with
// the sine stored negated. These fields depend on each other and must describe the same angle.
EffectShape square_shape(float radius, float degrees) {
    EffectShape shape;
    shape.bounds = {0, 0, 100, 100};
    shape.centre_x = 50;
    shape.centre_y = 50;
    const float radians = degrees * 3.14159265f / 180.0f;
    shape.cosine = std::cos(radians);
    shape.negated_sine = -std::sin(radians);
    shape.radius = radius;
    // Counts whole quarter turns, 270 / 90 = 3, and the mask below wraps 360 back to 0. For 60
    // degrees it gives 0 as well, so quarter means something only when quarter_turn is set.
    const int quarter = static_cast<int>(degrees) / 90;
    shape.quarter_turn = std::fmod(degrees, 90.0f) == 0.0f;
    shape.quarter = static_cast<std::uint8_t>(quarter & 3);
    return shape;
}

TEST(EffectShapeContains, RoundedCornersAndSides) {
    for (float degrees : {0.0f, 90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(degrees);
        const EffectShape shape = square_shape(10, degrees);
        // The corner arc has its centre at (10, 10). From there (1, 1) is 9 * 1.414 = 12.7 away,
        // more than the radius of 10, so it is outside.
        EXPECT_FALSE(effect_shape_contains(shape, 1, 1, 0));    // 1 px inside the box corner
        EXPECT_TRUE(effect_shape_contains(shape, 1, 50, 0));    // 1 px inside a side
        EXPECT_TRUE(effect_shape_contains(shape, 99.5f, 50, 0));
        EXPECT_FALSE(effect_shape_contains(shape, 100.5f, 50, 0));
        // A margin of 1 moves the side from 100 out to 101, which takes in the point refused just
        // above.
        EXPECT_TRUE(effect_shape_contains(shape, 100.5f, 50, 1));
    }
    // NaN coordinates and an infinite margin both count as outside; infinity does not mean that
    // everything is covered.
    EXPECT_FALSE(effect_shape_contains(square_shape(10, 0), std::nanf(""), 5, 0));
    EXPECT_FALSE(effect_shape_contains(square_shape(10, 0), 5, 5, INFINITY));
}

TEST(EffectShapeContains, SharpCornersRotateAboutTheCentre) {
    const EffectShape straight = square_shape(0, 0);
    EXPECT_TRUE(effect_shape_contains(straight, 0.5f, 0.5f, 0));
    EXPECT_FALSE(effect_shape_contains(straight, -0.5f, 0.5f, 0));
    const EffectShape diamond = square_shape(0, 45);
    // After 45 degrees a flat side faces this corner, 50 from the centre, while (2, 2) is about 68
    // away.
    EXPECT_FALSE(effect_shape_contains(diamond, 2, 2, 0));    // the corner turned away
    EXPECT_TRUE(effect_shape_contains(diamond, 50, -19, 0));  // the corner turned up (reaches -20.7)
    EXPECT_FALSE(effect_shape_contains(diamond, 50, -22, 0));
}

// The mask of a whole rectangle says, byte for byte, what the point test says of each pixel centre.
TEST(EffectShapePixelMask, AgreesWithThePointTest) {
    struct Case { const char* name; float radius, degrees; image::PixelRect rect; };
    const Case cases[] = {
        {"sharp, straight", 0, 0, {0, 0, 101, 101}},     {"sharp, turned 30 degrees", 0, 30, {0, 0, 120, 120}},
        {"sharp, quarter turn", 0, 90, {3, 5, 97, 95}},  {"rounded, straight", 12, 0, {0, 0, 101, 101}},
        {"rounded, turned 60 degrees", 12, 60, {0, 0, 120, 110}}, {"rounded, half turn", 30, 180, {10, 0, 60, 101}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectShape shape = square_shape(c.radius, c.degrees);
        shape.bounds = {0.25f, 0.5f, 99.5f, 98.75f};  // edges off the pixel grid
        const auto mask = effect_shape_pixel_mask(shape, c.rect);
        ASSERT_EQ(mask.size(), c.rect.area());
        // The mask is packed row by row from the rectangle's own corner, without padding. For the
        // rectangle at (3, 5) with width 97, byte 0 is pixel (3, 5) and byte 97 is pixel (3, 6).
        std::size_t i = 0;
        for (std::uint32_t y = c.rect.y; y < c.rect.y + c.rect.height; ++y)
            for (std::uint32_t x = c.rect.x; x < c.rect.x + c.rect.width; ++x, ++i) {
                const bool inside = effect_shape_contains(shape, static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, 0);
                ASSERT_EQ(mask[i], inside ? 1 : 0) << "x " << x << " y " << y;
            }
    }
}

}  // namespace
}  // namespace brivanta::annotation
