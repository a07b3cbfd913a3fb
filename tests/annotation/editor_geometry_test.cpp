/*
 * Checks the geometry behind editing: scaling, resizing, rotating, snapping, polyline nodes, hit
 * testing and corner radii. The tests call these functions directly and compare the results with
 * coordinates worked out by hand; an editor is built only where a hit test needs an area or a
 * selection. Box handles run from 0 at the top left to 7 at the bottom right. Since y grows
 * downwards, a positive rotation turns clockwise.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "annotation/editor/edit_geometry.hpp"
#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/radius_handle.hpp"
#include "annotation/object_geometry.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

constexpr double kPi = 3.14159265358979;

// The pointer's offset from the anchor is projected onto the handle's axis. Handle 7 is anchored
// at (0, 0), so (200, 100) gives (200 * 100 + 100 * 50) / (100 * 100 + 50 * 50) = 2.
TEST(EditGeometry, HandleScaleProjectsOntoTheDraggedHandlesAxis) {
    const Rect box{0, 0, 100, 50};
    struct Case {
        std::uint8_t handle;
        Point pointer;
        float scale;
    };
    // A pointer beyond the anchor would give a negative scale, so the second case expects the
    // floor of 0.02. The last case is anchored at x = 100, which puts x = -100 two widths away.
    const Case cases[] = {
        {7, {200, 100}, 2.0F},
        {7, {-500, -500}, 0.02F},
        {1, {50, -50}, 2.0F}, // top-middle, anchored at the bottom-middle
        {3, {-100, 25}, 2.0F},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(selection_scale_for_handle(TransformOrigin{c.handle, box}, c.pointer), c.scale)
            << int{c.handle};
    }
    EXPECT_EQ(selection_scale_for_handle(std::nullopt, {5, 5}), 1.0F);
    // A zero-size box divides by at least 1.
    EXPECT_TRUE(std::isfinite(selection_scale_for_handle(TransformOrigin{7, Rect{5, 5, 0, 0}}, {9, 9})));
}

TEST(EditGeometry, TheRotationHandleFindsRoomInsideTheCanvas) {
    const std::vector<SelectionItem> near_top = {
        {1, box_object(Tool::Rectangle, {100, 2}, {200, 60})}};
    const RotationHandle below = rotation_handle_placement(near_top, 800, 600, 24);
    // Above the box would be 2 - 24 = -22, off the canvas, so the handle moves below the bottom
    // edge: 60 + 24 = 84.
    EXPECT_EQ(below.handle, (Point{150, 84}));
    EXPECT_EQ(below.edge, (Point{150, 60}));
    EXPECT_EQ(below.centre, (Point{150, 31}));

    const std::vector<SelectionItem> whole = {{1, box_object(Tool::Rectangle, {0, 0}, {800, 600})}};
    // Neither side has room, as -24 and 624 both fall outside the canvas, so the handle is pulled
    // in to y = 6.
    const RotationHandle clamped = rotation_handle_placement(whole, 800, 600, 24);
    EXPECT_EQ(clamped.handle, (Point{400, 6}));

    // One turned object carries its handle round with it: 90° clockwise puts "above" to the right.
    AnnotationObject turned = box_object(Tool::Rectangle, {100, 100}, {200, 140});
    turned.rotation = 90.0F;
    const RotationHandle right = rotation_handle_placement({{1, turned}}, 800, 600, 24);
    EXPECT_NEAR(right.handle.x, 150 + 20 + 24, 1e-3);
    EXPECT_NEAR(right.handle.y, 120, 1e-3);
}

TEST(EditGeometry, PolylineClicksInsertOnSpansButNotOnNodes) {
    AnnotationObject polyline = box_object(Tool::Polyline, {0, 0}, {100, 0});
    polyline.style.width = 4;
    // So close to the first node, the click belongs to that node and adds no point.
    EXPECT_FALSE(polyline_insertion_point(polyline, {1, 0}, 4));
    const auto middle = polyline_insertion_point(polyline, {50, 3}, 4);
    ASSERT_TRUE(middle);
    // The index is where the new node goes, between nodes 0 and 1. The point is the click
    // projected onto the span, so its y drops from 3 to 0.
    EXPECT_EQ(middle->first, 1u);
    EXPECT_EQ(middle->second, (Point{50, 0}));
    EXPECT_FALSE(polyline_insertion_point(polyline, {50, 7}, 4)); // beyond 4 + width / 2
    // A turned polyline is hit where it shows: 90° about (50, 0) stands it upright.
    polyline.rotation = 90.0F;
    const auto turned = polyline_insertion_point(polyline, {50, 30}, 4);
    ASSERT_TRUE(turned);
    // The answer is in the object's unturned frame: 30 below the centre on screen is 30 further
    // along the line, 50 + 30 = 80.
    EXPECT_NEAR(turned->second.x, 80, 1e-3);
    EXPECT_NEAR(turned->second.y, 0, 1e-3);
}

TEST(EditGeometry, FlatArrowsStraightenAndBentOnesStay) {
    for (const auto& [bend, straight] : {std::pair{5.0F, true}, std::pair{7.0F, false}}) {
        AnnotationObject arrow = box_object(Tool::Arrow, {0, 0}, {100, 0});
        // The third point is the bend. Straightening removes it; the limit lies somewhere between
        // an offset of 5 and one of 7.
        arrow.points.push_back({50, bend});
        straighten_flat_arrow(arrow);
        EXPECT_EQ(arrow.points.size(), straight ? 2u : 3u) << bend;
    }
}

TEST(EditGeometry, HandleResizeKeepsTheOppositeSidesAndAMinimum) {
    const Rect b{10, 20, 100, 50};
    EXPECT_EQ(resize_rect_by_handle(b, 7, {150, 90}), (Rect{10, 20, 140, 70}));
    // Dragged past the fixed corner (110, 70), the rectangle flips over it and its size stays
    // positive.
    EXPECT_EQ(resize_rect_by_handle(b, 0, {200, 100}), (Rect{110, 70, 90, 30}));
    // Handle 1 moves only the top edge, so the pointer's x is ignored. The height would be 0 here
    // and is raised to 2.
    EXPECT_EQ(resize_rect_by_handle(b, 1, {0, 70}), (Rect{10, 70, 100, 2}));
}

TEST(EditGeometry, SquareDragsKeepSignsAndStayInTheirLimit) {
    // The larger offset sets the side and each axis keeps its sign: 30 and 10 become 30 and 30,
    // while -10 and 40 below become -40 and 40.
    EXPECT_EQ(square_drag_end({100, 100}, {130, 110}, 1.0F, std::nullopt), (Point{130, 130}));
    EXPECT_EQ(square_drag_end({100, 100}, {90, 140}, 1.0F, std::nullopt), (Point{60, 140}));
    // The ratio is width to height, so a width of 100 at 2.0 gives a height of 50.
    EXPECT_EQ(square_drag_end({100, 100}, {200, 120}, 2.0F, std::nullopt), (Point{200, 150}));
    // The limit ends at y = 150, only 50 below the start, so the width shrinks to 50 as well.
    EXPECT_EQ(square_drag_end({100, 100}, {300, 120}, 1.0F, Rect{0, 0, 800, 150}), (Point{150, 150}));
}

TEST(EditGeometry, AngleSnapsKeepTheDistance) {
    // The angle of about 17° rounds to 0°. The length is kept rather than projected, so x becomes
    // about 10.44, not 10.
    const Point snapped = snap_angle_45({0, 0}, {10, 3});
    EXPECT_NEAR(snapped.x, std::hypot(10.0, 3.0), 1e-4);
    EXPECT_NEAR(snapped.y, 0, 1e-4);
    const Point diagonal = snap_angle_45({10, 10}, {20, 21});
    const double d = std::hypot(10.0, 11.0) / std::sqrt(2.0);
    EXPECT_NEAR(diagonal.x, 10 + d, 1e-4);
    EXPECT_NEAR(diagonal.y, 10 + d, 1e-4);
}

TEST(EditorHitTest, CropCursorsFollowTheAreasEdges) {
    AnnotationEditor editor = canvas_editor(); // Crop tool, area (10, 10, 400, 300)
    EXPECT_EQ(editor_hit_test(editor, {10, 10}, 6), EditorCursor::ResizeDiagonalDown);
    EXPECT_EQ(editor_hit_test(editor, {410, 100}, 6), EditorCursor::ResizeHorizontal);
    EXPECT_EQ(editor_hit_test(editor, {410, 10}, 6), EditorCursor::ResizeDiagonalUp);
    EXPECT_EQ(editor_hit_test(editor, {200, 100}, 6), EditorCursor::Move);
    EXPECT_EQ(editor_hit_test(editor, {600, 500}, 6), EditorCursor::Crosshair);
}

TEST(EditorHitTest, TurnedHandlesTurnTheirCursor) {
    AnnotationObject box = box_object(Tool::Rectangle, {0, 0}, {100, 50});
    EXPECT_EQ(node_handle_cursor(box, 1), EditorCursor::ResizeVertical);
    EXPECT_EQ(node_handle_cursor(box, 0), EditorCursor::ResizeDiagonalDown);
    box.rotation = 90.0F;
    EXPECT_EQ(node_handle_cursor(box, 1), EditorCursor::ResizeHorizontal);
    EXPECT_EQ(node_handle_cursor(box, 0), EditorCursor::ResizeDiagonalUp);
}

TEST(EditorHitTest, EqualDistancesPickTheLowerHandle) {
    const AnnotationObject box = box_object(Tool::Rectangle, {0, 0}, {10, 10});
    // (2.5, 0) is 2.5 from handle 0 (0, 0) and from handle 1 (5, 0).
    EXPECT_EQ(object_node_at(box, {2.5F, 0}, 6), std::optional<std::size_t>(0));
    // Both handles are within the tolerance, at distances 4 and 1. The nearer one wins, so the
    // order matters only in a tie.
    EXPECT_EQ(object_node_at(box, {4, 0}, 6), std::optional<std::size_t>(1));
}

TEST(EditorHitTest, MultipleSelectionsOfferOnlyCornerHandles) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, box_object(Tool::Rectangle, {100, 100}, {150, 150}));
    editor_insert_object(editor, box_object(Tool::Rectangle, {200, 100}, {250, 200}));
    editor.tool = Tool::Edit;
    editor.multi_selection = {1, 2};
    editor.selected = 2;
    EXPECT_EQ(editor_hit_test(editor, {250, 200}, 6), EditorCursor::ResizeDiagonalDown);
    // A corner of the joint bounds, (100, 100) to (250, 200), that touches neither object: the
    // handles belong to the whole selection.
    EXPECT_EQ(editor_hit_test(editor, {100, 200}, 6), EditorCursor::ResizeDiagonalUp);
    EXPECT_EQ(editor_hit_test(editor, {175, 200}, 6), EditorCursor::Default); // edge middle
    EXPECT_EQ(editor_hit_test(editor, {120, 120}, 6), EditorCursor::Move);
}

TEST(RadiusHandles, SitOnTheDiagonalAndVanishOnSmallObjects) {
    AnnotationStyle style;
    style.radius = 10;
    const AnnotationObject box = box_object(Tool::Rectangle, {0, 0}, {200, 120}, style);
    const auto handles = radius_handle_positions(box, 6);
    ASSERT_EQ(handles.size(), 4u);
    // An inset of 28 along the diagonal is about 19.8 on each axis.
    const float inset = 28.0F * 0.70710677F;
    EXPECT_NEAR(handles[0].position.x, inset, 1e-3);
    EXPECT_NEAR(handles[0].position.y, inset, 1e-3);
    EXPECT_NEAR(handles[2].position.x, 200 - inset, 1e-3);
    EXPECT_NEAR(handles[3].position.y, 120 - inset, 1e-3);

    // Two insets take 39.6, which a side of 40 still holds and one of 38 does not.
    EXPECT_EQ(radius_handle_positions(box_object(Tool::Rectangle, {0, 0}, {40, 40}), 6).size(), 4u);
    EXPECT_TRUE(radius_handle_positions(box_object(Tool::Rectangle, {0, 0}, {38, 38}), 6).empty());
    AnnotationObject mosaic = box_object(Tool::Mosaic, {0, 0}, {200, 200});
    EXPECT_EQ(radius_handle_positions(mosaic, 6).size(), 4u);
    mosaic.effect_regions = EffectRegions{
        std::make_shared<const std::vector<RegionRect>>(std::vector<RegionRect>{{0, 0, 200, 200}}), false};
    EXPECT_TRUE(radius_handle_positions(mosaic, 6).empty());
    EXPECT_TRUE(radius_handle_positions(box_object(Tool::Ellipse, {0, 0}, {200, 200}), 6).empty());
}

TEST(RadiusHandles, DragsMeasureAlongTheTurnedDiagonal) {
    AnnotationStyle style;
    style.radius = 25;
    AnnotationObject box = box_object(Tool::Rectangle, {0, 0}, {100, 60}, style);
    const float travel = radius_drag_delta(0, box, {10, 10}, {20, 20});
    EXPECT_NEAR(travel, 14.142F, 1e-3);
    EXPECT_FLOAT_EQ(radius_drag_value(box, 0, travel), 30.0F); // min(max(25, 30), 39.14)
    EXPECT_NEAR(radius_drag_value(box, 0, 100), 30.0F, 1e-4); // half the shorter side
    EXPECT_EQ(radius_drag_value(box, 0, -100), 0.0F);
    // Above half the shorter side, the current radius itself becomes the ceiling, so a drag can
    // only shrink it.
    box.style.radius = 70;
    EXPECT_EQ(radius_drag_value(box, 0, 5), 70.0F); // a larger radius is kept, not grown
    EXPECT_EQ(radius_drag_value(box, 0, -5), 65.0F);
    // Turned 90° clockwise, dragging the top-left handle inward on screen means moving left
    // and down, which is right and down in the object's own frame.
    box.rotation = 90.0F;
    const Point c = rect_centre(annotation_bounds(box));
    // Turns a point of the object's own frame about the centre (50, 30) to where it shows: (10,
    // 10) lands on (70, -10) and (20, 20) on (60, 0).
    const auto screen = [&](Point p) {
        const double a = 90.0 * kPi / 180.0;
        return Point{static_cast<float>(c.x + (p.x - c.x) * std::cos(a) - (p.y - c.y) * std::sin(a)),
                     static_cast<float>(c.y + (p.x - c.x) * std::sin(a) + (p.y - c.y) * std::cos(a))};
    };
    EXPECT_NEAR(radius_drag_delta(0, box, screen({10, 10}), screen({20, 20})), 14.142F, 1e-3);
}

TEST(RadiusHandles, CornerStepsAndLinkedInputs) {
    AnnotationStyle style;
    style.rectangle_radii = std::array<float, 4>{0, 60, 10, 10};
    const AnnotationStyle stepped = step_corner_radius(style, Tool::Rectangle, 1);
    // The corner at 60 stays while the other three go up by 1, so each corner steps from its own
    // value and they are not levelled.
    EXPECT_EQ(stepped.rectangle_radii, (std::array<float, 4>{1, 60, 11, 11}));
    EXPECT_EQ(stepped.radius, 1.0F);

    CornerRadiusInput input;
    input.linked = false;
    input.texts = {"4", "5", "6", "7"};
    input.selected = 2;
    // Linking spreads the selected field, index 2, over the other three and marks the input as
    // changed.
    corner_input_set_linked(input, true);
    EXPECT_EQ(input.texts, (std::array<std::string, 4>{"6", "6", "6", "6"}));
    EXPECT_TRUE(input.changed);
}

} // namespace
} // namespace brivanta::annotation
