/*
 * Checks the coverage masks, one byte of 0 to 255 per pixel, that strokes and polygons produce and
 * that combine_max merges. For strokes the expected byte follows one ramp: half the width plus
 * 0.5, minus the distance from pixel centre to segment, clamped to 0 … 1 and scaled by 255.
 * Hand-worked pixels come first, then a comparison of a whole rectangle against that formula.
 */
#include "render/stroke_coverage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brivanta::render {
namespace {

// Coordinates are those of the canvas, so the mask's own origin is taken off first. Nothing is
// bounds-checked: the point must lie inside mask.rect.
std::uint8_t at(const CoverageMask& mask, std::uint32_t x, std::uint32_t y) {
    return mask.bytes[(y - mask.rect.y) * mask.rect.width + (x - mask.rect.x)];
}

TEST(SegmentsCoverage, WidthFourLineRampsOverOnePixel) {
    const LineSegment line[] = {{0, 10.5f, 40, 10.5f}};
    const CoverageMask mask = rasterize_segments_coverage(line, 4, false, {0, 0, 40, 20});
    struct Row { std::uint32_t y; std::uint8_t want; };
    // Row 9 has its centre at 9.5, distance 1: 2 + 0.5 − 1 is clamped to 1. Row 8 lies at distance
    // 2, giving 0.5 and byte 128; row 7 at distance 3 gets nothing.
    for (const Row row : {Row{10, 255}, Row{9, 255}, Row{11, 255}, Row{8, 128}, Row{12, 128}, Row{7, 0}, Row{13, 0}}) {
        SCOPED_TRACE(row.y);
        EXPECT_EQ(at(mask, 20, row.y), row.want);
    }
}

TEST(SegmentsCoverage, DashPhaseRunsAcrossSegments) {
    // Width 2: dashes over t in [0, 8], gaps over (8, 14), period 14.
    const LineSegment pieces[] = {{0, 5.5f, 10, 5.5f}, {10, 5.5f, 40, 5.5f}};
    // Length runs on from piece to piece, so the second starts at t = 10. If the phase began anew
    // there, x = 12 would sit at t = 2.5 and be painted.
    const CoverageMask mask = rasterize_segments_coverage(pieces, 2, true, {0, 0, 40, 12});
    EXPECT_EQ(at(mask, 3, 5), 255);   // t = 3.5
    EXPECT_EQ(at(mask, 7, 5), 255);   // t = 7.5
    EXPECT_EQ(at(mask, 9, 5), 0);     // t = 9.5: gap
    EXPECT_EQ(at(mask, 12, 5), 0);    // t = 12.5 on the second segment: still the gap
    EXPECT_EQ(at(mask, 15, 5), 255);  // t = 15.5: the next dash
}

TEST(SegmentsCoverage, ZeroLengthSegmentIsADot) {
    // With both ends equal there is no direction to measure along, and dashing is on; the dot must
    // still come out whole.
    const LineSegment dot[] = {{10.5f, 10.5f, 10.5f, 10.5f}};
    const CoverageMask mask = rasterize_segments_coverage(dot, 4, true, {0, 0, 20, 20});
    EXPECT_EQ(at(mask, 10, 10), 255);
    EXPECT_EQ(at(mask, 12, 10), 128);  // distance 2 = w / 2: half covered
    EXPECT_EQ(at(mask, 13, 10), 0);
}

// Rows visit only the stretch near each segment's line; every pixel must still get the byte that
// the ramp gives when every pixel of the rectangle is measured, at any slope, direction, width
// and magnitude of coordinates.
TEST(SegmentsCoverage, MatchesTheRampMeasuredAtEveryPixel) {
    struct Case { const char* name; LineSegment segment; float width; };
    // The last two cases have ends far outside the rectangle, where floats are coarse: near 3e6
    // neighbouring values are 0.25 apart.
    const Case cases[] = {
        {"steep", {10.3f, 2.1f, 17.8f, 58.6f}, 4},         {"shallow", {1.2f, 20.7f, 62.5f, 31.1f}, 3},
        {"diagonal upwards", {60.1f, 2.4f, 3.3f, 59.9f}, 6}, {"almost level", {0.5f, 30.2f, 63.5f, 30.4f}, 2},
        {"level", {4, 33.5f, 50, 33.5f}, 5},                {"upright", {21.5f, 60, 21.5f, 3}, 1},
        {"hairline", {5.5f, 5.5f, 40.2f, 47.9f}, 0.25f},    {"thick", {20, 10, 40, 50}, 30},
        {"far ends", {-4000.3f, -9000.7f, 5000.1f, 9100.2f}, 7},
        {"huge coordinates", {-3.0e6f, -2.9e6f, 3.1e6f, 3.0e6f}, 9},
    };
    const PixelRect rect{0, 0, 64, 64};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LineSegment segments[] = {c.segment};
        const CoverageMask mask = rasterize_segments_coverage(segments, c.width, false, rect);
        const LineSegment& s = c.segment;
        const float h = c.width / 2.0f, dx = s.x1 - s.x0, dy = s.y1 - s.y0, d2 = dx * dx + dy * dy;
        for (std::uint32_t y = 0; y < rect.height; ++y)
            for (std::uint32_t x = 0; x < rect.width; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                // The nearest point is held between the two ends, which gives round caps; a zero
                // length would divide by zero, so it takes the start point.
                const float t = d2 > 0.0f ? std::clamp(((px - s.x0) * dx + (py - s.y0) * dy) / d2, 0.0f, 1.0f) : 0.0f;
                const float ex = px - (s.x0 + t * dx), ey = py - (s.y0 + t * dy);
                const float coverage = std::clamp(h + 0.5f - std::sqrt(ex * ex + ey * ey), 0.0f, 1.0f);
                // Bytes must be equal, not merely close, so a change in float rounding on either
                // side can fail this.
                ASSERT_EQ(at(mask, x, y), std::lround(coverage * 255.0f)) << "x " << x << " y " << y;
            }
    }
}

TEST(PolygonCoverage, InteriorFullEdgesPartial) {
    CoverageMask mask = CoverageMask::zeroed({0, 0, 20, 20});
    const std::vector<std::vector<PointF>> square{{{5.25f, 5}, {15, 5}, {15, 15}, {5.25f, 15}}};
    fill_polygon_coverage(mask, square);
    EXPECT_EQ(at(mask, 10, 10), 255);
    // An edge ramps over one pixel: 0.25 inside gives 0.25 + 0.5 = 0.75, and 0.75 × 255 = 191.25
    // becomes 191.
    EXPECT_EQ(at(mask, 5, 10), 191);  // centre 5.5 lies 0.25 inside
    EXPECT_EQ(at(mask, 4, 10), 0);
    EXPECT_EQ(at(mask, 15, 10), 0);   // centre 15.5 lies 0.5 outside
}

TEST(CoverageMask, CombinesByMaximum) {
    CoverageMask a = CoverageMask::zeroed({0, 0, 2, 1});
    a.bytes = {10, 200};
    CoverageMask b = CoverageMask::zeroed({1, 0, 2, 1});
    b.bytes = {100, 50};
    // The masks share just x = 1, where 200 beats 100. Neither rectangle grows: a takes nothing
    // from x = 2, and b later keeps its 50 there.
    a.combine_max(b);
    EXPECT_EQ(a.bytes, (std::vector<std::uint8_t>{10, 200}));
    b.combine_max(a);
    EXPECT_EQ(b.bytes, (std::vector<std::uint8_t>{200, 50}));
}

}  // namespace
}  // namespace brivanta::render
