/*
 * Checks the basic area rules: holding points on the canvas, building an area from two corners,
 * deciding whether an area fits, and testing which pixels it contains.
 */
#include "area_selection/area.hpp"

#include <gtest/gtest.h>

namespace brivanta::area_selection {
namespace {

TEST(Area, PointersAndCornersAreHeldOnTheCanvas) {
    const Area canvas{0, 0, 1000, 700};
    // A pointer may rest on the far edge itself, so x 1000 and y 700 are kept although no pixel
    // has those coordinates.
    EXPECT_EQ(clamp_to_canvas({-5, 701}, canvas), (Pixel{0, 700}));
    EXPECT_EQ(clamp_to_canvas({1000, -1}, canvas), (Pixel{1000, 0}));
    EXPECT_EQ(clamp_to_canvas({420, 69}, canvas), (Pixel{420, 69}));
    // Corners are clamped first and then ordered: (1000, 30) and (600, 0) give 400 by 30 at (600,
    // 0).
    EXPECT_EQ(area_from_corners({1200, 30}, {600, -80}, canvas), (Area{600, 0, 400, 30}));
}

TEST(Area, OnlyAnAreaInsideTheCanvasWithAPositiveSizeFits) {
    const Area canvas{0, 0, 1000, 700};
    EXPECT_TRUE(fits_canvas({0, 0, 1000, 700}, canvas));
    EXPECT_FALSE(fits_canvas({1, 0, 1000, 700}, canvas));
    EXPECT_FALSE(fits_canvas({0, 1, 1000, 700}, canvas));
    EXPECT_FALSE(fits_canvas({-1, 0, 10, 10}, canvas));
    EXPECT_FALSE(fits_canvas({10, 10, 0, 10}, canvas));
    EXPECT_FALSE(fits_canvas({10, 10, 10, 0}, canvas));
}

TEST(Area, ContainmentIsHalfOpenForBothForms) {
    const Area area{-20, 10, 30, 40};
    EXPECT_TRUE(contains(area, {-20, 10}));
    EXPECT_TRUE(contains(area, {9, 49}));
    EXPECT_FALSE(contains(area, {10, 20}));
    EXPECT_FALSE(contains(area, {0, 50}));
    const image::PixelRect rect{5, 10, 30, 40};
    EXPECT_TRUE(contains(rect, {5, 49}));
    EXPECT_FALSE(contains(rect, {35, 20}));
    EXPECT_FALSE(contains(rect, {-1, 20}));
    EXPECT_EQ(pixel_rect_of(area_of(rect)), rect);
    // A negative x becomes 0 and the width stays 30, so the rectangle is shifted, not cut.
    EXPECT_EQ(pixel_rect_of(area), (image::PixelRect{0, 10, 30, 40}));
}

}  // namespace
}  // namespace brivanta::area_selection
