/*
 * Builds small annotation objects, passes them to the overlay functions and reads back the element
 * tree or geometry that comes out. The helpers find dots, ids and texts by walking that tree depth
 * first, so expected colour and text lists follow tree order. Pointers from the id search point
 * into the tree, so a test that inspects a found element keeps the tree in a local variable first.
 * The later tests check corner curves and radius values directly, without any tree.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "canvas/editing_overlays.hpp"

namespace brivanta::canvas {
namespace {

using annotation::AnnotationObject;
using annotation::Point;
using annotation::Tool;

// The style keeps its defaults, so a test that needs a radius sets it on the returned object.
AnnotationObject object(Tool tool, std::vector<Point> points, float rotation = 0) {
    AnnotationObject o;
    o.tool = tool;
    o.points = std::move(points);
    o.rotation = rotation;
    return o;
}

// Every element of the tree, depth first.
void walk(const ui::Element& e, const std::function<void(const ui::Element&)>& visit) {
    visit(e);
    for (const auto& c : e.children) walk(c, visit);
}

// Gives the first match in depth-first order, or null. The result points into root, so on a
// temporary tree it may only be compared with null within the same expression.
const ui::Element* find_id(const ui::Element& root, const std::string& id) {
    const ui::Element* found = nullptr;
    walk(root, [&](const ui::Element& e) {
        if (!found && e.id == id) found = &e;
    });
    return found;
}

// Colours come out in tree order, which lets a test tell the dots of one object apart by index.
std::vector<ui::Rgba> dot_colours(const ui::Element& root) {
    std::vector<ui::Rgba> colours;
    walk(root, [&](const ui::Element& e) {
        // A dot has no id here. It is known by its shape: 6 wide, a corner radius of 9999 and a
        // background. Changing that look in the overlay makes this helper return an empty list.
        if (e.style.width.value == 6 && e.style.radii.top_left == 9999 && e.style.background)
            colours.push_back(*e.style.background);
    });
    return colours;
}

TEST(EditingOverlays, ArrowShowsItsBendInTheHighlightColour) {
    EditingOverlayInput in;
    // The third point is the bend, so the dots come in the order of the points: both ends, then
    // the bend in its own colour.
    in.focused = FocusedObject{object(Tool::Arrow, {{10, 10}, {90, 40}, {50, 5}})};
    const auto colours = dot_colours(editing_overlays(in));
    ASSERT_EQ(colours.size(), 3u);
    EXPECT_EQ(colours[0], ui::rgb(0x6C9FFC));
    EXPECT_EQ(colours[1], ui::rgb(0x6C9FFC));
    EXPECT_EQ(colours[2], ui::rgb(0xFFC56B));
}

TEST(EditingOverlays, MultipleSelectionShowsFourCornerDots) {
    EditingOverlayInput in;
    in.selected_count = 3;
    in.selection_bounds = annotation::Rect{10, 20, 100, 50};
    // A focused rectangle is set as well, so a count of exactly four shows that it adds no dots of
    // its own to those of the shared bounds.
    in.focused = FocusedObject{object(Tool::Rectangle, {{0, 0}, {5, 5}})};
    EXPECT_EQ(dot_colours(editing_overlays(in)).size(), 4u);
}

TEST(EditingOverlays, RadiusHandlesCarryTheirIdsCursorsAndChip) {
    EditingOverlayInput in;
    auto rect = object(Tool::Rectangle, {{100, 100}, {400, 300}});  // 300 × 200, centre (250, 200)
    rect.style.radius = 12;
    in.focused = FocusedObject{rect};
    // Corners are numbered clockwise from the top left: 0 top left, 1 top right, 2 bottom right, 3
    // bottom left. Each centre lies 12 in from both sides, for example 400 − 12 = 388 and 300 − 12
    // = 288.
    in.radius_handles = {{0, {112, 112}, 6}, {1, {388, 112}, 6}, {2, {388, 288}, 6}, {3, {112, 288}, 6}};
    in.pointer = {389, 287};  // within reach of the bottom-right handle
    const auto layer = editing_overlays(in);
    const auto* bottom_right = find_id(layer, "radius-bottom-right");
    const auto* bottom_left = find_id(layer, "radius-bottom-left");
    ASSERT_TRUE(bottom_right && bottom_left && find_id(layer, "radius-top-left"));
    EXPECT_EQ(bottom_right->style.cursor, ui::CursorKind::resize_nwse);  // right of and below the centre
    EXPECT_EQ(bottom_left->style.cursor, ui::CursorKind::resize_nesw);   // left of and below
    // The inset is the left edge of the handle's box, its centre minus the reach of 6: 388 − 6 =
    // 382.
    EXPECT_EQ(bottom_right->style.inset_left, 388.0f - 6);
    // The hovered handle gets the chip: "圆角 12", capped at min(100, 50) = 50, so no "最大".
    std::vector<std::string> texts;
    walk(layer, [&](const ui::Element& e) {
        if (e.kind == ui::Element::Kind::text) texts.push_back(e.text);
    });
    // The whole tree is searched for text, so this also shows that the three handles away from the
    // pointer have no chip.
    EXPECT_EQ(texts, std::vector<std::string>{"圆角 12"});
}

TEST(EditingOverlays, RadiusChipMaximumIsHalfTheShorterSideUpToFifty) {
    // The pointer is put exactly on the single handle, so the chip appears and its texts can be
    // read.
    const auto chip_texts = [](Point from, Point to, float radius) {
        EditingOverlayInput in;
        auto rect = object(Tool::Rectangle, {from, to});
        rect.style.radius = radius;
        in.focused = FocusedObject{rect};
        in.radius_handles = {{0, from, 6}};
        in.pointer = from;
        std::vector<std::string> texts;
        walk(editing_overlays(in), [&](const ui::Element& e) {
            if (e.kind == ui::Element::Kind::text) texts.push_back(e.text);
        });
        return texts;
    };
    EXPECT_EQ(chip_texts({0, 0}, {300, 200}, 50), (std::vector<std::string>{"圆角 50", "最大"}));
    EXPECT_EQ(chip_texts({0, 0}, {300, 200}, 49), (std::vector<std::string>{"圆角 49"}));
    // Half of the shorter side, 40 / 2 = 20, is below 50 here, so a radius of 20 is already the
    // maximum.
    EXPECT_EQ(chip_texts({0, 0}, {60, 40}, 20), (std::vector<std::string>{"圆角 20", "最大"}));
}

TEST(EditingOverlays, RotationHandleNeedsRotationOrSeveralObjects) {
    EditingOverlayInput in;
    in.rotation = RotationHandle{{50, 40}, {50, 10}};
    // The handle's position alone does not show it; permission to rotate is needed too.
    EXPECT_FALSE(find_id(editing_overlays(in), "rotation-handle"));
    in.rotation_allowed = true;
    const auto layer = editing_overlays(in);
    const auto* handle = find_id(layer, "rotation-handle");
    ASSERT_TRUE(handle);
    // The handle is centred on the second point, (50, 10), with 5 on each side: 50 − 5 = 45 and 10
    // − 5 = 5.
    EXPECT_EQ(handle->style.inset_left, 45.0f);
    EXPECT_EQ(handle->style.inset_top, 5.0f);
}

TEST(EditingOverlays, TurnedObjectGetsAQuadrilateralNotABox) {
    auto upright = object(Tool::Rectangle, {{10, 10}, {50, 30}});
    EXPECT_EQ(annotation_outline_element(upright, 1).kind, ui::Element::Kind::div);
    EXPECT_EQ(annotation_outline_element(upright, 1).style.border_widths, ui::Edges::all(1));
    // Even at 90°, where the sides are level again, the outline is drawn as a path in one canvas
    // child and not as a bordered box.
    auto turned = object(Tool::Rectangle, {{10, 10}, {50, 30}}, 90);
    const auto outline = annotation_outline_element(turned, 1);
    ASSERT_EQ(outline.children.size(), 1u);
    EXPECT_EQ(outline.children[0].kind, ui::Element::Kind::canvas);
}

TEST(RoundedCornerCurves, QuarterCirclesTurnedWithTheObject) {
    // A 40 × 20 rectangle at (10, 30), radius 6, turned 90° clockwise about its centre (30, 40).
    auto rect = object(Tool::Rectangle, {{10, 30}, {50, 50}}, 90);
    rect.style.radius = 6;
    const auto curves = rounded_corner_curves(rect);
    ASSERT_EQ(curves.size(), 4u);
    // Independent turn: (x, y) → (cx − (y − cy), cy + (x − cx)) for 90° clockwise with y down.
    const auto turn = [](Point p) { return Point{30 - (p.y - 40), 40 + (p.x - 30)}; };
    // 0.5522848 is the usual factor for drawing a quarter circle as a cubic Bézier curve. Each
    // control point thus lies k × radius from the corner, 6 × 0.4477 ≈ 2.69 here.
    const float k = 1 - 0.5522848f;
    // Start, two control points and end before the turn. The start (10, 36) turns to (34, 20) and
    // the end (16, 30) to (40, 26).
    const Point top_left[4] = {{10, 36}, {10, 30 + 6 * k}, {10 + 6 * k, 30}, {16, 30}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(curves[0][i].x, turn(top_left[i]).x, 1e-4) << i;
        EXPECT_NEAR(curves[0][i].y, turn(top_left[i]).y, 1e-4) << i;
    }
    // A radius beyond half the shorter side is cut to it; per-corner radii of 0 draw no curve.
    rect.rotation = 0;
    // The order is top left, top right, bottom right, bottom left. Half the shorter side is 20 / 2
    // = 10, so 30 becomes 10. Corners with 0 are left out of the result, so an index into it is no
    // longer a corner number.
    rect.style.rectangle_radii = std::array<float, 4>{0, 30, 0, 3};
    const auto cut = rounded_corner_curves(rect);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0][0], (Point{50, 40}));  // top-right: radius 10, start below the corner
    EXPECT_EQ(cut[1][3], (Point{13, 50}));  // bottom-left: radius 3, end right of the corner
}

TEST(HandleRadiusValue, ReadsTheRadiusEachToolUses) {
    auto rect = object(Tool::Rectangle, {{0, 0}, {10, 10}});
    rect.style.radius = 4;
    EXPECT_EQ(handle_radius_value(rect, 2), 4);
    // Once the per-corner radii are set they win over the uniform 4, so corner 2 now gives 3.
    rect.style.rectangle_radii = std::array<float, 4>{1, 2, 3, 5};
    EXPECT_EQ(handle_radius_value(rect, 2), 3);
    EXPECT_EQ(handle_radius_value(rect, 7), 4);  // beyond the corners: the uniform radius
    auto mosaic = object(Tool::Mosaic, {{0, 0}, {10, 10}});
    // The plain radius differs from the effect radius on purpose, so that a result of 9 shows
    // which of the two was read.
    mosaic.style.radius = 4;
    mosaic.style.effect_radius = 9;
    EXPECT_EQ(handle_radius_value(mosaic, 0), 9);
    auto ellipse = object(Tool::Ellipse, {{0, 0}, {10, 10}});
    ellipse.style.radius = 2;
    EXPECT_EQ(handle_radius_value(ellipse, 1), 2);
}

}  // namespace
}  // namespace brivanta::canvas
