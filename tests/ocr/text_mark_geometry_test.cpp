/*
 * Checks the path from an OCR line quad to a drawable mark. A quad becomes a line frame, whose
 * coordinates are s along the line and t down from its top edge; ranges of s are merged,
 * subtracted and clipped, and frames turn into highlight, line or wave objects. rect_quad,
 * turned_quad and style_of supply the inputs, and the expected numbers are worked out by hand.
 * Results are dereferenced without a check where the quad is known to be valid, so a wrongly
 * refused quad there breaks the test run instead of failing neatly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "ocr/marks/text_mark_objects.hpp"

namespace brivanta::ocr {
namespace {

using annotation::Tool;

// Corners run start-top, end-top, end-bottom, start-bottom. The order carries meaning: the first
// refused quad below holds the corners of a plain 100 × 20 rectangle in the opposite order and is
// rejected.
OcrQuad rect_quad(float x, float y, float w, float h) {
    return {OcrPoint{x, y}, OcrPoint{x + w, y}, OcrPoint{x + w, y + h}, OcrPoint{x, y + h}};
}

// The quad of a w × h rectangle turned by `degrees` about its start-top corner (x, y).
OcrQuad turned_quad(float x, float y, float w, float h, double degrees) {
    const double a = degrees * std::numbers::pi / 180;
    // Rotates the offset (s, t) and adds it to the start corner. As y grows downwards, positive
    // degrees turn clockwise on screen: for turned_quad(40, 10, 100, 20, 30), at(100, 0) is about
    // (126.6, 60).
    const auto at = [&](double s, double t) {
        return OcrPoint{static_cast<float>(x + s * std::cos(a) - t * std::sin(a)),
                        static_cast<float>(y + s * std::sin(a) + t * std::cos(a))};
    };
    return {at(0, 0), at(w, 0), at(w, h), at(0, h)};
}

// The colour is fixed so that the highlight test can tell that it reaches the finished object;
// width and opacity are the inputs that the limits below act on.
annotation::AnnotationStyle style_of(float width, float opacity = 1) {
    annotation::AnnotationStyle style;
    style.color = 0x3366CC;
    style.width = width;
    style.opacity = opacity;
    return style;
}

TEST(TextLineFrame, KindsAndRefusals) {
    const auto upright = build_text_line_frame(rect_quad(0, 0, 100, 20));
    ASSERT_TRUE(upright.has_value());
    EXPECT_EQ(upright->kind, LineFrameKind::Affine);
    EXPECT_FLOAT_EQ(upright->length, 100);
    EXPECT_FLOAT_EQ(upright->height, 20);
    // A rotation keeps opposite edges parallel and equal, so the turned rectangle is still affine.
    const auto turned = build_text_line_frame(turned_quad(40, 10, 100, 20, 30));
    ASSERT_TRUE(turned.has_value());
    EXPECT_EQ(turned->kind, LineFrameKind::Affine);
    const OcrQuad trapezoid{OcrPoint{0, 0}, OcrPoint{100, 0}, OcrPoint{90, 20}, OcrPoint{10, 20}};
    // The top edge is 100 long and the bottom one 80, so no affine map reaches all four corners
    // and the frame needs a projective one.
    EXPECT_EQ(build_text_line_frame(trapezoid)->kind, LineFrameKind::Projective);

    // Each quad is paired with the exact message it must give, which also tells apart the stages
    // of refusal: reversed corners and a height of 0.2 count as degenerate, a width of two million
    // as out of range. The last quad has its two bottom corners only 0.1 apart and is refused for
    // its projection instead.
    const std::vector<std::pair<OcrQuad, const char*>> refused = {
        {{OcrPoint{0, 0}, OcrPoint{0, 20}, OcrPoint{100, 20}, OcrPoint{100, 0}}, "文字标记需要有效的非退化裁行四边形"},
        {rect_quad(0, 0, 100, 0.2F), "文字标记需要有效的非退化裁行四边形"},
        {rect_quad(0, 0, 2e6F, 20), "文字标记坐标无效或超出范围"},
        {{OcrPoint{0, 0}, OcrPoint{100, 0}, OcrPoint{0, 20}, OcrPoint{0, 20.1F}}, "文字标记投影无效或不可逆"},
    };
    for (const auto& [quad, message] : refused) {
        const auto frame = build_text_line_frame(quad);
        ASSERT_FALSE(frame.has_value()) << message;
        EXPECT_EQ(frame.error().message().zh, message);
    }
}

TEST(TextLineFrame, MapUnmapAndContinuation) {
    const auto frame = *build_text_line_frame(turned_quad(40, 10, 100, 20, 30));
    const auto p = map_line_point(frame, 25, 5);
    // Independently: (40, 10) + 25·(cos 30°, sin 30°) + 5·(−sin 30°, cos 30°).
    EXPECT_NEAR(p.x, 40 + 25 * std::cos(std::numbers::pi / 6) - 5 * 0.5, 1e-4);
    EXPECT_NEAR(p.y, 10 + 25 * 0.5 + 5 * std::cos(std::numbers::pi / 6), 1e-4);
    // Unmapping must undo the mapping. The tolerance covers the float rounding of both directions.
    const auto back = unmap_line_point(frame, p.x, p.y);
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(back->s, 25, 1e-4);
    EXPECT_NEAR(back->t, 5, 1e-4);

    const auto first = *build_text_line_frame(rect_quad(10, 10, 30, 20));
    const auto later = *build_text_line_frame(rect_quad(70, 10, 15, 20));
    const auto lower = *build_text_line_frame(rect_quad(70, 11, 15, 20));
    // The result is the second line's extent in the first one's s coordinates. The first starts at
    // x = 10, so x = 70 to 85 becomes 60 to 75; the empty stretch from 40 to 70 between them does
    // not matter.
    const auto continued = line_frame_continuation(first, later);
    ASSERT_TRUE(continued.has_value());
    EXPECT_FLOAT_EQ(continued->first, 60);
    EXPECT_FLOAT_EQ(continued->second, 75);
    // One pixel of vertical offset is enough to make it a different line.
    EXPECT_FALSE(line_frame_continuation(first, lower).has_value());
    // A perspective line and one of its own parts.
    const OcrQuad trapezoid{OcrPoint{0, 0}, OcrPoint{100, 0}, OcrPoint{90, 20}, OcrPoint{10, 20}};
    const auto wide = *build_text_line_frame(trapezoid);
    // Cuts s = 20 to 50 out of the perspective line. Asking for the continuation must give the
    // same two numbers back, although the part's frame is built from its corners alone.
    const auto part = *build_text_line_frame(line_sub_quad(wide, 20, 50));
    const auto inside = line_frame_continuation(wide, part);
    ASSERT_TRUE(inside.has_value());
    EXPECT_NEAR(inside->first, 20, 0.01);
    EXPECT_NEAR(inside->second, 50, 0.01);
}

TEST(TextLineFrame, RangeArithmetic) {
    // The input need not be sorted, and a gap of 0.01 is closed, so rounding between neighbouring
    // quads does not split a mark. A gap of 0.03 stays open.
    EXPECT_EQ(merge_mark_ranges({{5.01F, 9}, {0, 5}}), (std::vector<MarkRange>{{0, 9}}));
    EXPECT_EQ(merge_mark_ranges({{0, 5}, {5.03F, 9}}), (std::vector<MarkRange>{{0, 5}, {5.03F, 9}}));
    // Leftovers too thin to see are dropped: the 0.2 after the covered part here, and the 0.1
    // before it in the last check, which would otherwise become slivers of marks.
    EXPECT_TRUE(subtract_mark_ranges(0, 10.2F, {{0, 10}}).empty());
    EXPECT_EQ(subtract_mark_ranges(0, 30, {{5, 10}, {20, 25}}),
              (std::vector<MarkRange>{{0, 5}, {10, 20}, {25, 30}}));
    EXPECT_EQ(subtract_mark_ranges(0, 30, {{0.1F, 10}}), (std::vector<MarkRange>{{10, 30}}));
}

TEST(TextMarkObjects, HighlightShapes) {
    struct Case {
        const char* name;
        OcrQuad quad;
        Tool tool;
        std::vector<annotation::Point> points;
        float rotation;
    };
    const OcrQuad trapezoid{OcrPoint{0, 0}, OcrPoint{100, 0}, OcrPoint{90, 20}, OcrPoint{10, 20}};
    // An upright or tiny quad gives a rectangle stored as two opposite corners, while a
    // perspective one needs a polyline through all four. The tiny quad is 1 high with its middle
    // at y = 10.5; its height is raised to 2 about that middle, giving 9.5 to 11.5, and its width
    // of 2 stays.
    const std::vector<Case> cases = {
        {"upright", rect_quad(0, 0, 100, 20), Tool::HighlighterRect, {{0, 0}, {100, 20}}, 0},
        {"tiny", rect_quad(10, 10, 2, 1), Tool::HighlighterRect, {{10, 9.5F}, {12, 11.5F}}, 0},
        {"perspective", trapezoid, Tool::Polyline, {{0, 0}, {100, 0}, {90, 20}, {10, 20}}, 0},
    };
    for (const auto& c : cases) {
        const auto frames = prepare_mark_frames(TextMarkKind::Highlight, std::vector{c.quad}, style_of(3, 0.8F));
        ASSERT_TRUE(frames.has_value()) << c.name;
        const auto object = build_highlight_mark_object(frames->front(), style_of(3, 0.8F));
        EXPECT_EQ(object.tool, c.tool) << c.name;
        ASSERT_EQ(object.points.size(), c.points.size()) << c.name;
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_NEAR(object.points[i].x, c.points[i].x, 1e-3) << c.name;
            EXPECT_NEAR(object.points[i].y, c.points[i].y, 1e-3) << c.name;
        }
        // The style asked for an opacity of 0.8, yet a highlight comes out at 0.35 so that the
        // text under it stays readable. The colour is taken over as given.
        EXPECT_FLOAT_EQ(object.style.opacity, 0.35F) << c.name;
        EXPECT_TRUE(object.style.filled) << c.name;
        EXPECT_EQ(object.style.color, 0x3366CCu) << c.name;
    }
    // Turned by 30°: the rectangle keeps its unturned size about the quad's centre.
    const auto turned = *build_text_line_frame(turned_quad(40, 10, 100, 20, 30));
    const auto object = build_highlight_mark_object(turned, style_of(3));
    EXPECT_NEAR(object.rotation, 30, 1e-3);
    EXPECT_NEAR(object.points[1].x - object.points[0].x, 100, 1e-3);
    EXPECT_NEAR(object.points[1].y - object.points[0].y, 20, 1e-3);
}

TEST(TextMarkObjects, LinesAndWaves) {
    const auto frame = *build_text_line_frame(rect_quad(0, 0, 100, 20));
    // A strike sits at 0.55 of the line height, 0.55 · 20 = 11, a little below the middle. Its
    // width is limited as well: 4 was asked for and 2.4 results.
    const auto strike = build_line_mark_object(TextMarkKind::Strike, frame, style_of(4));
    EXPECT_EQ(strike.tool, Tool::Pen);
    EXPECT_FLOAT_EQ(strike.points[0].y, 11);
    EXPECT_FLOAT_EQ(strike.style.width, 2.4F);
    // The lower limit of the width: 0.5 is raised to 0.75.
    EXPECT_FLOAT_EQ(build_line_mark_object(TextMarkKind::Underline, frame, style_of(0.5F)).style.width, 0.75F);
    EXPECT_FLOAT_EQ(build_line_mark_object(TextMarkKind::Underline, frame, style_of(1)).points[1].y, 20);

    const auto wave = build_line_mark_object(TextMarkKind::Wave, frame, style_of(1));
    // Eight steps for each of the 11 periods plus the closing point: 8 · 11 + 1 = 89. The number
    // of periods is whole, so their length is stretched slightly from 9 to 100 / 11.
    ASSERT_EQ(wave.points.size(), 89u);
    // λ = 9, n = 11, amplitude 1.3: the second point sits an eighth of a period on.
    const double step = 100.0 / 88;
    EXPECT_NEAR(wave.points[1].x, step, 1e-4);
    EXPECT_NEAR(wave.points[1].y, 20 + 1.3 * std::sin(2 * std::numbers::pi * 11 / 88), 1e-4);
    const auto narrow = *build_text_line_frame(rect_quad(0, 0, 3, 20));
    const auto short_wave = build_line_mark_object(TextMarkKind::Wave, narrow, style_of(1));
    // A mark 3 px wide still gets one full period, hence 8 + 1 points. Point 2 lies a quarter of a
    // period on, where the sine is 1, so it shows the amplitude directly: 0.36 here instead of
    // 1.3.
    ASSERT_EQ(short_wave.points.size(), 9u);
    EXPECT_NEAR(short_wave.points[2].y, 20 + 0.36, 1e-4);
}

TEST(TextMarkObjects, PrepareChecks) {
    // No quads means nothing to mark. That is a success with no frames, even though a width of -1
    // would otherwise be refused.
    EXPECT_TRUE(prepare_mark_frames(TextMarkKind::Wave, {}, style_of(-1))->empty());
    const std::vector quad{rect_quad(0, 0, 100, 20)};
    EXPECT_EQ(prepare_mark_frames(TextMarkKind::Underline, quad, style_of(0)).error().message().zh,
              "文字标记线宽或不透明度无效");
    EXPECT_EQ(prepare_mark_frames(TextMarkKind::Underline, quad, style_of(1, 1.5F)).error().message().zh,
              "文字标记线宽或不透明度无效");
    // One more than the limit of 4096 that the message names.
    const std::vector many(4097, rect_quad(0, 0, 10, 10));
    EXPECT_EQ(prepare_mark_frames(TextMarkKind::Underline, many, style_of(1)).error().message().zh,
              "一次文字标记最多4096个区域");
    // 700 long waves of 1 + 8·n points each pass 65,536 points.
    const std::vector waves(700, rect_quad(0, 0, 120, 20));
    EXPECT_EQ(prepare_mark_frames(TextMarkKind::Wave, waves, style_of(1)).error().message().zh, "文字标记超出点数预算");
}

TEST(TextMarkObjects, ClippingAWaveKeepsItsPhase) {
    const auto frame = *build_text_line_frame(rect_quad(0, 0, 100, 20));
    const auto region = *build_mark_region(TextMarkKind::Wave, frame, 0, 100, style_of(1));
    // Clipping has to cut the stored points. A wave built anew for 50 px would fit another whole
    // number of periods into it and no longer line up with the original.
    const auto clipped = clip_mark_region(region, frame, 25, 75);
    ASSERT_TRUE(clipped.has_value());
    const auto& points = clipped->object.points;
    EXPECT_FLOAT_EQ(points.front().x, 25);
    EXPECT_FLOAT_EQ(points.back().x, 75);
    // Every stored sample inside the range is kept where it was.
    std::size_t kept = 0;
    for (const auto& p : region.object.points) {
        if (p.x > 25 && p.x < 75) {
            ++kept;
            // Compared without tolerance, as a kept sample has to be the stored value itself.
            EXPECT_TRUE(std::ranges::any_of(points, [&](auto q) { return q.x == p.x && q.y == p.y; })) << p.x;
        }
    }
    // The two extra points are the cut ends. Sample i lies at 100 · i / 88, so samples 22 and 66
    // fall on 25 and 75; the 43 between them and the two ends make 45 points.
    EXPECT_EQ(points.size(), kept + 2);
    // The region's quad is cut along with its object; corner 1 is the end-top one.
    EXPECT_NEAR(clipped->quad[1].x, 75, 1e-4);

    const auto highlight = *build_mark_region(TextMarkKind::Highlight, frame, 0, 100, style_of(1));
    // A clipped highlight is again a full-height rectangle, now starting at s = 60.
    const auto cut = *clip_mark_region(highlight, frame, 60, 100);
    EXPECT_EQ(cut.object.points[0], (annotation::Point{60, 0}));
    EXPECT_EQ(cut.object.points[1], (annotation::Point{100, 20}));
}

}  // namespace
}  // namespace brivanta::ocr
