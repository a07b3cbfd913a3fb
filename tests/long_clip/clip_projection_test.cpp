#include "long_clip/clip_projection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brivanta::long_clip {
namespace {

bool in_cut(const LongClip& clip, std::uint32_t v) {
    for (const auto& [s, e] : clip.cuts)
        if (s <= v && v < e) return true;
    return false;
}

// Independently of the projection: the kept rows before `v`, counted one by one.
std::uint32_t kept_rows_before(const LongClip& clip, std::uint32_t v) {
    std::uint32_t n = 0;
    for (std::uint32_t r = 0; r < v; ++r) n += in_cut(clip, r) ? 0u : 1u;
    return n;
}

TEST(ClipProjection, BandsRemovedMapBothWaysAsTheKeptRowsCount) {
    // A leading trim, two interior cuts of different lengths, cross trims: nothing symmetric.
    LongClip clip{{{0, 50}, {120, 300}, {640, 655}}, 3, 30, 37, 1000, false};
    const auto p = build_long_clip_projection(clip, {});
    ASSERT_EQ(p.projected_height, 1000u - 50 - 180 - 15);
    EXPECT_EQ(p.projected_width, 37u);  // cross trims stay in the layout
    EXPECT_EQ(p.output_width, 27u);
    EXPECT_EQ(p.output_height, p.projected_height);
    ASSERT_EQ(p.seams.size(), 3u);
    for (std::uint32_t y = 0; y <= 1000; y += 1) {
        const auto to = map_original_point_to_projected(p, 11.5f, static_cast<float>(y));
        ASSERT_TRUE(to);
        // A row inside a cut lands on its seam: the kept rows before the cut's start.
        std::uint32_t expected = kept_rows_before(clip, y);
        EXPECT_EQ(to->y, static_cast<float>(expected)) << y;
        EXPECT_EQ(to->x, 11.5f);
        if (y < 1000 && !in_cut(clip, y)) {
            const auto back = map_projected_point_to_original(p, 11.5f, static_cast<float>(expected), true);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->y, static_cast<float>(y)) << y;
        }
    }
    // On a seam the caller chooses the cut's start or its end.
    const float seam = static_cast<float>(kept_rows_before(clip, 120));
    EXPECT_EQ(map_projected_point_to_original(p, 0, seam, false)->y, 120.0f);
    EXPECT_EQ(map_projected_point_to_original(p, 0, seam, true)->y, 300.0f);
    // Kept pieces carry where their pixels land in the output; cross trims only there.
    ASSERT_EQ(p.segments.size(), 3u);
    EXPECT_EQ(p.segments[1].source_rect, (image::PixelRect{0, 300, 37, 340}));
    EXPECT_EQ(p.segments[1].projected_rect, (image::PixelRect{0, 70, 37, 340}));
    EXPECT_EQ(p.segments[1].offset_y, 70 - 300);
    EXPECT_EQ(p.segments[1].kept_rect, (image::PixelRect{3, 300, 27, 340}));
    EXPECT_EQ(p.segments[1].output_rect, (image::PixelRect{0, 70, 27, 340}));
}

TEST(ClipProjection, ExpandedCutKeepsItsLengthSidewaysToo) {
    // Horizontal: the along axis is x. Cut 100..300 shown in place, 500..520 collapsed.
    LongClip clip{{{100, 300}, {500, 520}}, 0, 40, 1000, 40, true};
    const ClipCut expanded[] = {{100, 300}, {7, 9}};  // a pair matching no cut is ignored
    const auto p = build_long_clip_projection(clip, expanded);
    EXPECT_EQ(p.projected_width, 980u);
    EXPECT_EQ(p.projected_height, 40u);
    EXPECT_EQ(p.output_width, 780u);
    ASSERT_EQ(p.segments.size(), 4u);
    EXPECT_TRUE(p.segments[1].expanded);
    EXPECT_FALSE(p.segments[1].kept_rect);
    EXPECT_EQ(p.segments[2].output_rect, (image::PixelRect{100, 0, 200, 40}));
    ASSERT_EQ(p.seams, (std::vector<ProjectionSeam>{{500, 520, 500}}));
    struct Case {
        float original, projected;
    };
    for (const Case c : {Case{350, 350}, Case{510, 500}, Case{700, 680}, Case{1000, 980}, Case{1010, 990}}) {
        EXPECT_EQ(map_original_point_to_projected(p, c.original, 7)->x, c.projected) << c.original;
        EXPECT_EQ(map_original_point_to_projected(p, c.original, 7)->y, 7.0f);
    }
}

TEST(ClipProjection, PointsOutsideAndNotFinite) {
    const LongClip clip{{{100, 300}}, 0, 50, 50, 1000, false};
    const auto p = build_long_clip_projection(clip, {});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(map_original_point_to_projected(p, nan, 10));
    EXPECT_FALSE(map_projected_point_to_original(p, 10, nan, true));
    EXPECT_FALSE(map_projected_point_to_original(p, 10, 801, true));
    EXPECT_FALSE(map_projected_point_to_original(p, -1, 10, true));
    // Outside the canvas a point keeps its distance beyond the edge.
    const core::PointF left = map_clip_point_with_overshoot(p, -5, 150);
    EXPECT_EQ(left.x, -5.0f);
    EXPECT_EQ(left.y, 350.0f);
    EXPECT_EQ(map_clip_point_with_overshoot(p, 20, 810).y, 1010.0f);
    EXPECT_EQ(map_clip_point_with_overshoot(p, 20, 100).y, 300.0f);  // a seam goes to the cut's end
}

TEST(ClipProjection, FitFillsTheCrossExtentWithoutEnlarging) {
    struct Case {
        std::uint32_t width;
        bool horizontal;
        core::RectF area;
        ClipViewTransform expected;
    };
    const Case cases[] = {
        {2000, false, {70, 48, 1000, 700}, {70, 48, 0.5f}},
        {400, false, {70, 48, 1000, 700}, {370, 48, 1}},
        {300, true, {10, 20, 900, 600}, {10, 20, 1}},  // 300 across in 600: 150 free above and below
    };
    for (const Case& c : cases) {
        const LongClip clip = c.horizontal ? LongClip{{}, 0, 300, 5000, 300, true} : LongClip{{}, 0, c.width, c.width, 5000, false};
        const ClipViewTransform t = fit_long_clip_transform(build_long_clip_projection(clip, {}), c.area);
        EXPECT_FLOAT_EQ(t.scale, c.expected.scale) << c.width;
        EXPECT_FLOAT_EQ(t.offset_x, c.expected.offset_x) << c.width;
        EXPECT_FLOAT_EQ(t.offset_y, c.horizontal ? c.area.y + 150 : c.expected.offset_y) << c.width;
    }
}

}  // namespace
}  // namespace brivanta::long_clip
