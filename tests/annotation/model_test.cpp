/*
 * Tests the annotation object model: tool names and their sort order, style comparison, point
 * capture, validity, arrow editing and geometry. Objects are mostly built with complete point
 * lists through a helper, while the capture test feeds points one at a time to see which are kept.
 * The geometry tests then move, turn, scale and fit such objects and compare the results with
 * worked numbers. Several expectations rest on the default style, such as its font size of 28.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "annotation/object_geometry.hpp"
#include "annotation/object.hpp"
#include "annotation/style.hpp"
#include "annotation/tool.hpp"

namespace brivanta::annotation {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Replaces the points the factory set up, so the list is taken exactly as given, without the
// capture rules. The list must not be empty, because front() is read first.
AnnotationObject make(Tool tool, std::vector<Point> points, AnnotationStyle style = {}) {
    AnnotationObject object = new_annotation_object(tool, points.front(), style);
    object.points = std::move(points);
    return object;
}

// Gives a 10 × 10 mosaic explicit regions, so validity and movement can be tested on the regions
// apart from the object's own points.
AnnotationObject effect_with(std::vector<RegionRect> regions, bool managed = true) {
    AnnotationObject object = make(Tool::Mosaic, {{0, 0}, {10, 10}});
    object.effect_regions = EffectRegions{std::make_shared<std::vector<RegionRect>>(std::move(regions)), managed};
    return object;
}

TEST(Tool, NamesIdentifiersAndOrder) {
    for (const std::uint8_t byte : {std::uint8_t{0}, std::uint8_t{200}}) {
        EXPECT_EQ(tool_display_name(byte), (core::BilingualText{"选区", "Selection"}));
    }
    EXPECT_EQ(tool_display_name(15), (core::BilingualText{"序号", "Number"}));
    EXPECT_FALSE(tool_stored_id(static_cast<std::uint8_t>(Tool::SmartMosaic)));
    EXPECT_TRUE(tool_id_less(Tool::Crop, Tool::Arrow));
    EXPECT_FALSE(tool_id_less(Tool::Arrow, Tool::Crop));
    // Neither tool sorts before the other because both lack a stored id. They are equivalent to
    // the comparison, so the sort below must be stable to keep them in enum order.
    EXPECT_FALSE(tool_id_less(Tool::Crop, Tool::SmartMosaic));
    EXPECT_FALSE(tool_id_less(Tool::SmartMosaic, Tool::Crop));

    std::vector<Tool> tools;
    for (std::uint8_t i = 0; i < kToolCount; ++i) tools.push_back(static_cast<Tool>(i));
    std::stable_sort(tools.begin(), tools.end(), tool_id_less);
    std::vector<std::string_view> ids;
    for (const Tool tool : tools) {
        if (auto id = tool_stored_id(static_cast<std::uint8_t>(tool))) ids.push_back(*id);
    }
    const std::vector<std::string_view> want{"arrow", "blur", "blurBrush", "diamond", "ellipse", "eraser",
                                             "highlighter", "highlighterRect", "lasso", "localFill", "mosaic",
                                             "mosaicBrush", "pen", "pixelEraser", "polyline", "rectangle",
                                             "serial", "spotlight", "star", "text", "triangle", "watermark"};
    EXPECT_EQ(ids, want);
    EXPECT_EQ(tools.front(), Tool::Crop);  // tools without identifiers first, in their order
}

TEST(AnnotationStyle, ComparesFloatsAsNumbers) {
    AnnotationStyle a;
    AnnotationStyle b;
    EXPECT_TRUE(annotation_style_equals(a, b));
    b.text.font.index = 1;
    EXPECT_FALSE(annotation_style_equals(a, b));
    // NaN differs from itself, so a style holding one is not equal even to itself, while 0 and -0
    // compare equal. Comparing raw bytes would get both wrong. Absent radii also differ from four
    // radii of zero.
    AnnotationStyle nan;
    nan.width = kNaN;
    EXPECT_FALSE(annotation_style_equals(nan, nan));
    AnnotationStyle radii;
    radii.rectangle_radii = std::array<float, 4>{0, 0, 0, 0};
    EXPECT_FALSE(annotation_style_equals(a, radii));
    AnnotationStyle negative_zero = radii;
    negative_zero.rectangle_radii = std::array<float, 4>{0, -0.0F, 0, 0};
    EXPECT_TRUE(annotation_style_equals(radii, negative_zero));
}

TEST(AnnotationObject, CapturesPointsByToolClass) {
    auto polyline = new_annotation_object(Tool::Polyline, {0, 0}, {});
    auto pen = new_annotation_object(Tool::Pen, {0, 0}, {});
    // The polyline drops the point 0.5 away from its last one and keeps the point 1 away; the pen
    // keeps both.
    for (const Point p : {Point{0.5F, 0}, Point{1, 0}}) {
        annotation_push_point(polyline, p);
        annotation_push_point(pen, p);
    }
    EXPECT_EQ(polyline.points, (std::vector<Point>{{0, 0}, {1, 0}}));
    EXPECT_EQ(pen.points, (std::vector<Point>{{0, 0}, {0.5F, 0}, {1, 0}}));

    // A rectangle holds a start and an end, so the second push replaces the end set by the first.
    auto rectangle = new_annotation_object(Tool::Rectangle, {10, 10}, {});
    annotation_push_point(rectangle, {50, 40});
    annotation_push_point(rectangle, {60, 70});
    EXPECT_EQ(rectangle.points, (std::vector<Point>{{10, 10}, {60, 70}}));

    // The straight highlighter already starts with two points, and each push overwrites the
    // second.
    AnnotationStyle line;
    line.highlighter_shape = HighlighterShape::Line;
    auto straight = new_annotation_object(Tool::Highlighter, {1, 1}, line);
    EXPECT_EQ(straight.points.size(), 2u);
    annotation_push_point(straight, {9, 9});
    annotation_push_point(straight, {20, 5});
    EXPECT_EQ(straight.points, (std::vector<Point>{{1, 1}, {20, 5}}));
}

TEST(AnnotationObject, Validity) {
    AnnotationStyle fill_width;
    // Overwrites the shared style on each call; make takes the style by value, so objects built
    // earlier keep their own width.
    const auto local_fill = [&](float width) {
        fill_width.width = width;
        return make(Tool::LocalFill, {{0, 0}}, fill_width);
    };
    auto text = [](const char* value) {
        auto object = make(Tool::Text, {{0, 0}, {50, 20}});
        object.text = value;
        return object;
    };
    auto many_regions = std::vector<RegionRect>(4097, RegionRect{0, 0, 1, 1});
    auto opaque = effect_with({{0, 0, 5, 5}});
    // The same region passes at the default opacity in a later case, so the opacity is what fails
    // here.
    opaque.style.opacity = 1.01F;
    auto pen_with_rich = make(Tool::Pen, {{0, 0}});
    auto rich = std::make_shared<RichText>();
    rich->paragraphs.emplace_back();
    pen_with_rich.rich = rich;
    AnnotationStyle bad_radii;
    bad_radii.rectangle_radii = std::array<float, 4>{1, -0.5F, 0, 0};

    struct Case {
        const char* name;
        AnnotationObject object;
        bool valid;
    };
    // Sizes are tested close to their limits: a rectangle 1.5 wide fails however tall it is, and
    // an arrow to (1, 1) is about 1.41 long and fails where a length of 2 passes. Local fill
    // accepts both ends of 1 to 50.
    const Case cases[] = {
        {"thin rectangle", make(Tool::Rectangle, {{0, 0}, {1.5F, 40}}), false},
        {"2x2 rectangle", make(Tool::Rectangle, {{0, 0}, {2, 2}}), true},
        {"negative corner radius", make(Tool::Rectangle, {{0, 0}, {20, 20}}, bad_radii), false},
        {"one-point arrow", make(Tool::Arrow, {{0, 0}}), false},
        {"short arrow", make(Tool::Arrow, {{0, 0}, {1, 1}}), false},
        {"arrow of 2", make(Tool::Arrow, {{0, 0}, {2, 0}}), true},
        {"blank text", text("   "), false},
        {"one letter", text("a"), true},
        {"fill width 0.5", local_fill(0.5F), false},
        {"fill width 51", local_fill(51), false},
        {"fill width 1", local_fill(1), true},
        {"fill width 50", local_fill(50), true},
        {"4097 regions", effect_with(many_regions), false},
        {"region of width 0", effect_with({{0, 0, 0, 5}}), false},
        {"opacity 1.01", opaque, false},
        {"one good region", effect_with({{0, 0, 5, 5}}), true},
        {"pen with rich text", pen_with_rich, false},
        {"eraser", make(Tool::Eraser, {{0, 0}, {5, 5}}), false},
        {"serial", make(Tool::Serial, {{0, 0}}), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(annotation_is_valid(c.object), c.valid);
    }
}

TEST(AnnotationObject, EqualityAndArrowNodes) {
    auto fresh = make(Tool::Arrow, {{0, 0}, {10, 0}});
    auto copy = fresh;
    EXPECT_TRUE(annotation_equals(fresh, copy));
    copy.rotation = kNaN;
    EXPECT_FALSE(annotation_equals(copy, copy));

    // A bend above the middle of the shaft stays above its middle when the start moves.
    auto bent = make(Tool::Arrow, {{0, 0}, {10, 0}, {5, -4}});
    // The bend lies 4 off a shaft of 10, a ratio of 0.4. Moving the start to -10 makes the shaft
    // 20 long with its middle at 0, so the bend goes to (0, -8).
    annotation_set_arrow_node(bent, 0, {-10, 0});
    EXPECT_FLOAT_EQ(bent.points[2].x, 0.0F);
    EXPECT_FLOAT_EQ(bent.points[2].y, -8.0F);
    auto straight = make(Tool::Arrow, {{0, 0}, {10, 0}});
    annotation_set_arrow_node(straight, 0, {-10, 0});
    EXPECT_EQ(straight.points, (std::vector<Point>{{-10, 0}, {10, 0}}));
    // Setting node 2 on an arrow without a bend adds the third point.
    annotation_set_arrow_node(straight, 2, {0, 5});
    EXPECT_EQ(straight.points.size(), 3u);
}

void expect_rect_near(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3);
    EXPECT_NEAR(got.y, want.y, 1e-3);
    EXPECT_NEAR(got.width, want.width, 1e-3);
    EXPECT_NEAR(got.height, want.height, 1e-3);
}

TEST(ObjectGeometry, BoundsAndRotation) {
    // The radius is 0.8 × the default font size of 28, or 22.4, so the box runs from 77.6 to 122.4
    // on both axes.
    expect_rect_near(annotation_bounds(make(Tool::Serial, {{100, 100}})), {77.6F, 77.6F, 44.8F, 44.8F});
    auto rectangle = make(Tool::Rectangle, {{10, 20}, {110, 70}});
    rectangle.rotation = 90;
    // The 100 × 50 box turns about its centre (60, 45) and becomes 50 × 100 around the same point.
    expect_rect_near(annotation_rotated_bounds(rectangle), {35, -5, 50, 100});
    const Point p{33, 44};
    const Point back = annotation_unrotate_point(rectangle, annotation_rotate_point(rectangle, p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);

    struct TurnCase {
        float start, by, want;
    };
    // 170 + 20 = 190 wraps to -170, a full turn gives the same angle, and a tiny turn leaves it at
    // 30 within the tolerance.
    for (const auto& c : {TurnCase{170, 20, -170}, TurnCase{30, 360, 30}, TurnCase{30, 0.00005F, 30}}) {
        auto object = make(Tool::Rectangle, {{0, 0}, {10, 10}});
        object.rotation = c.start;
        annotation_rotate_about(object, rect_centre(annotation_bounds(object)), c.by);
        EXPECT_NEAR(object.rotation, c.want, 1e-3) << c.start << " by " << c.by;
    }
}

TEST(ObjectGeometry, MovingScalingAndFitting) {
    struct MoveCase {
        float dx, dy;
        bool managed;
        float x;
    };
    // A real move shifts the regions and clears the managed flag. A move by zero or NaN must leave
    // both as they were.
    for (const auto& c : {MoveCase{0, 0, true, 0}, MoveCase{1, 0, false, 1}, MoveCase{kNaN, 0, true, 0}}) {
        auto effect = effect_with({{0, 0, 5, 5}});
        annotation_translate(effect, c.dx, c.dy);
        EXPECT_EQ(effect.effect_regions->managed, c.managed);
        EXPECT_EQ((*effect.effect_regions->regions)[0].x, c.x);
    }
    auto fill = make(Tool::LocalFill, {{1, 1}});
    fill.fill_geometry.regions = std::make_shared<std::vector<RegionRect>>(std::vector<RegionRect>{{0, 0, 4, 4}});
    annotation_translate(fill, 3, 0);
    // The seed point moves with the object, but the computed fill regions stay where they are.
    EXPECT_EQ(fill.points[0].x, 4);
    EXPECT_EQ((*fill.fill_geometry.regions)[0].x, 0);

    AnnotationStyle style;
    style.radius = 5;
    auto spotlight = make(Tool::Spotlight, {{0, 0}, {10, 10}}, style);
    annotation_scale_about(spotlight, {0, 0}, 2);
    EXPECT_EQ(spotlight.style.radius, 10);
    EXPECT_EQ(spotlight.style.width, 4);
    auto text = make(Tool::Text, {{0, 0}, {10, 20}});
    annotation_scale_about(text, {0, 0}, 2);
    EXPECT_EQ(text.style.font_size, 56);
    EXPECT_EQ(text.style.text.outline_width, 6);
    EXPECT_EQ(text.style.text.background_radius, 8);

    auto box = make(Tool::Text, {{0, 0}, {100, 20}});
    // The height grows tenfold and the width not at all, yet the font size grows by 4.
    EXPECT_EQ(annotation_fit_to_rect(box, {0, 0, 100, 200}).style.font_size, 28 * 4);
    auto serial = annotation_fit_to_rect(make(Tool::Serial, {{50, 50}}), {0, 0, 32, 16});
    EXPECT_EQ(serial.points[0], (Point{16, 8}));
    // The shorter side, 16, sets the diameter, and 16 / 1.6 gives a font size of 10.
    EXPECT_EQ(serial.style.font_size, 10);
}

}  // namespace
}  // namespace brivanta::annotation
