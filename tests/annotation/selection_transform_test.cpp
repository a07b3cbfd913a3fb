/*
 * Checks moving, scaling and turning a selection by dragging. Each call computes the copies afresh
 * from the untouched start items and the two pointer positions, so earlier results do not add up
 * over a drag.
 */
#include <gtest/gtest.h>

#include "annotation/selection_transform.hpp"

namespace brivanta::annotation {
namespace {

std::vector<SelectionItem> one_rectangle() {
    AnnotationObject object = new_annotation_object(Tool::Rectangle, {10, 10}, {});
    object.points.push_back({50, 30});
    return {{1, object}};
}

TEST(SelectionTransform, MovesScalesAndTurnsFromTheStart) {
    const auto start = one_rectangle();
    auto copies = start;
    // Movement this small is ignored; at 4 the whole distance applies, so 10 becomes 14.
    apply_selection_transform(start, copies, {0, 0}, {3.9F, 0}, MoveTransform{});
    EXPECT_TRUE(annotation_equals(copies[0].second, start[0].second));
    apply_selection_transform(start, copies, {0, 0}, {4, 0}, MoveTransform{});
    EXPECT_EQ(copies[0].second.points[0].x, 14);
    // A large move and a drag back restore the start exactly.
    apply_selection_transform(start, copies, {0, 0}, {1234.567F, -89.1F}, MoveTransform{});
    apply_selection_transform(start, copies, {0, 0}, {0, 0}, MoveTransform{});
    EXPECT_TRUE(annotation_equals(copies[0].second, start[0].second));

    const Rect box{10, 10, 40, 20};
    // The pointer is 80 × 40 from the anchor at (10, 10) and the box is 40 × 20, hence 2. For
    // handle 1 the height counts: 40 / 20.
    EXPECT_EQ(selection_scale_factor(ResizeTransform{7, box}, {90, 50}), 2.0F);  // about the top-left corner
    EXPECT_EQ(selection_scale_factor(ResizeTransform{7, box}, {0, 0}), 0.02F);   // past the anchor: clamped
    EXPECT_EQ(selection_scale_factor(ResizeTransform{1, box}, {30, -10}), 2.0F);  // about the bottom middle
    EXPECT_EQ(selection_scale_factor(ResizeTransform{7, box}, {1e6F, 1e6F}), 64.0F);
    apply_selection_transform(start, copies, {50, 30}, {90, 50}, ResizeTransform{7, box});
    EXPECT_EQ(copies[0].second.points[1], (Point{90, 50}));

    // Half a turn is −180 degrees, never +180.
    apply_selection_transform(start, copies, {40, 20}, {20, 20}, RotateTransform{0.0F, {30, 20}});
    EXPECT_EQ(copies[0].second.rotation, -180.0F);
}

}  // namespace
}  // namespace brivanta::annotation
