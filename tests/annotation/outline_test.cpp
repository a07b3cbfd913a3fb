/*
 * Tests whether a point hits an annotation and what outline each shape produces. The hit cases
 * vary the tool, the tolerance and the interior flag, which lets a click inside an unfilled shape
 * count. The path tests check start points, bounds and rotation, and the last test ties both
 * together by comparing an arrow's bounds and hits around its shaft.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "annotation/object_geometry.hpp"
#include "annotation/outline.hpp"

namespace brivanta::annotation {
namespace {

AnnotationObject make(Tool tool, std::vector<Point> points, AnnotationStyle style = {}) {
    AnnotationObject object = new_annotation_object(tool, points.front(), style);
    object.points = std::move(points);
    return object;
}

TEST(HitTest, FollowsEachToolsRules) {
    AnnotationStyle filled;
    filled.filled = true;
    AnnotationStyle serial_style;
    // A font size of 10 gives the serial a radius of 8, so around x = 10 the edge lies at 18,
    // between the two serial points tested below.
    serial_style.font_size = 10;
    AnnotationStyle wide;
    wide.width = 10;
    AnnotationStyle rounded_effect;
    rounded_effect.effect_radius = 10;
    auto text = make(Tool::Text, {{0, 0}, {100, 20}});
    text.text = "hello";
    // The same box and text as the text object, so the different result comes from the tool alone:
    // a watermark is not hit even with tolerance and interior set.
    auto watermark = text;
    watermark.tool = Tool::Watermark;

    struct Case {
        const char* name;
        AnnotationObject object;
        Point point;
        float tolerance;
        bool interior;
        bool hit;
    };
    // The rounded corner has its arc centre at (10, 10), and (1, 1) is about 12.7 away, beyond the
    // radius of 10. The single highlighter point acts as a dot of radius 5, so 4 away is a hit.
    const Case cases[] = {
        {"stroke of an open rectangle", make(Tool::Rectangle, {{0, 0}, {100, 100}}), {50, 1}, 0, false, true},
        {"inside an open rectangle", make(Tool::Rectangle, {{0, 0}, {100, 100}}), {50, 50}, 0, false, false},
        {"inside with interior", make(Tool::Rectangle, {{0, 0}, {100, 100}}), {50, 50}, 0, true, true},
        {"inside a filled rectangle", make(Tool::Rectangle, {{0, 0}, {100, 100}}, filled), {50, 50}, 0, false, true},
        {"beside a filled rectangle", make(Tool::Rectangle, {{0, 0}, {100, 100}}, filled), {101, 50}, 0, false, false},
        {"beside within tolerance", make(Tool::Rectangle, {{0, 0}, {100, 100}}, filled), {101, 50}, 1, false, true},
        {"serial edge", make(Tool::Serial, {{10, 10}}, serial_style), {17.9F, 10}, 0, false, true},
        {"serial outside", make(Tool::Serial, {{10, 10}}, serial_style), {18.1F, 10}, 0, false, false},
        {"watermark", watermark, {50, 10}, 5, true, false},
        {"local fill", make(Tool::LocalFill, {{0, 0}, {10, 0}}), {5, 0}, 5, true, false},
        {"inside a text box", text, {50, 10}, 0, false, true},
        {"beside a text box", text, {102, 10}, 3, false, true},
        {"one-point highlighter", make(Tool::Highlighter, {{5, 5}}, wide), {9, 5}, 0, false, true},
        {"rounded mosaic corner", make(Tool::Mosaic, {{0, 0}, {100, 100}}, rounded_effect), {1, 1}, 0, false, false},
        {"rounded mosaic middle", make(Tool::Mosaic, {{0, 0}, {100, 100}}, rounded_effect), {50, 50}, 0, false, true},
        {"NaN point", make(Tool::Rectangle, {{0, 0}, {100, 100}}), {std::nanf(""), 1}, 5, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(annotation_hit_test(c.object, c.point, c.tolerance, c.interior), c.hit);
    }
}

TEST(OutlinePath, ShapesAndHandles) {
    const auto star = annotation_vector_path(make(Tool::Star, {{0, 0}, {100, 100}}));
    ASSERT_FALSE(star.segments.empty());
    EXPECT_NEAR(star.segments.front().from.x, 50, 1e-3);
    EXPECT_NEAR(star.segments.front().from.y, 0, 1e-3);
    const auto box = vector::vector_path_bounds(star);
    ASSERT_TRUE(box);
    EXPECT_NEAR(box->x, 0, 1e-3);
    EXPECT_NEAR(box->width, 100, 1e-3);
    EXPECT_NEAR(box->height, 100, 1e-3);

    const auto ellipse = annotation_vector_path(make(Tool::Ellipse, {{0, 0}, {40, 20}}));
    // Eight segments make a closed curve that starts and ends at the rightmost point.
    ASSERT_EQ(ellipse.segments.size(), 8u);
    EXPECT_EQ(ellipse.segments.front().from, (Point{40, 10}));
    EXPECT_EQ(ellipse.segments.back().to, (Point{40, 10}));

    auto square = make(Tool::Rectangle, {{0, 0}, {10, 10}});
    const auto upright = annotation_path_points(square);
    square.rotation = 90;
    const auto turned = annotation_path_points(square);
    // A square turned by 90 degrees about its centre covers itself, but its points come in another
    // order, so each is looked up among the upright ones instead of compared by index.
    for (const Point& p : turned) {
        const bool found = std::any_of(upright.begin(), upright.end(), [&](const Point& q) {
            return std::fabs(p.x - q.x) < 1e-3 && std::fabs(p.y - q.y) < 1e-3;
        });
        EXPECT_TRUE(found) << p.x << "," << p.y;
    }
    // One point has no segment to measure to, so the distance is infinite and no tolerance can
    // reach it.
    EXPECT_TRUE(std::isinf(polyline_distance({{1, 1}}, {0, 0})));
}

TEST(OutlinePath, ArrowBoundsIncludeTheHead) {
    AnnotationStyle style;
    style.width = 8;
    const auto arrow = make(Tool::Arrow, {{0, 50}, {100, 50}}, style);
    const Rect bounds = annotation_bounds(arrow);
    // Both ends have y = 50, so the points alone would give a height of 0.
    EXPECT_GT(bounds.height, 0.0F);  // the head spreads across the shaft
    EXPECT_TRUE(annotation_hit_test(arrow, {50, 51}, 0, false));
    EXPECT_FALSE(annotation_hit_test(arrow, {50, 70}, 0, false));
}

}  // namespace
}  // namespace brivanta::annotation
