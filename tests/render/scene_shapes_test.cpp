/*
 * Checks that a shape's corner points turn about the centre of the object they belong to, and stay
 * exactly the same without rotation.
 */
#include <gtest/gtest.h>

#include "annotation/object.hpp"
#include "render/scene_shapes.hpp"

namespace brivanta::render {
namespace {

using core::PointF;
using Quad = std::array<PointF, 4>;

TEST(RotateCornersWithObject, TurnsAboutTheObjectCentre) {
    annotation::AnnotationObject object;
    object.tool = annotation::Tool::Rectangle;
    object.points = {{0, 0}, {10, 10}};
    const Quad corners = {{{10, 5}, {5, 0}, {0, 5}, {5, 10}}};

    EXPECT_EQ(rotate_corners_with_object(corners, object), corners);

    object.rotation = 90.0F;
    const Quad turned = rotate_corners_with_object(corners, object);
    // The centre is (5, 5) and y points down, so 90 degrees takes the right-hand point (10, 5) to
    // the bottom (5, 10).
    const Quad want = {{{5, 10}, {10, 5}, {5, 0}, {0, 5}}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(turned[i].x, want[i].x, 1e-4);
        EXPECT_NEAR(turned[i].y, want[i].y, 1e-4);
    }
}

}  // namespace
}  // namespace brivanta::render
