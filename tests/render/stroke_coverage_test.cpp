#include "render/stroke_coverage.hpp"

#include <gtest/gtest.h>

namespace brivanta::stroke_coverage {
namespace {

std::uint8_t at(const CoverageMask& mask, std::uint32_t x, std::uint32_t y) {
    return mask.bytes[(y - mask.rect.y) * mask.rect.width + (x - mask.rect.x)];
}

TEST(SegmentsCoverage, WidthFourLineRampsOverOnePixel) {
    const LineSegment line[] = {{0, 10.5f, 40, 10.5f}};
    const CoverageMask mask = rasterize_segments_coverage(line, 4, false, {0, 0, 40, 20});
    struct Row { std::uint32_t y; std::uint8_t want; };
    for (const Row row : {Row{10, 255}, Row{9, 255}, Row{11, 255}, Row{8, 128}, Row{12, 128}, Row{7, 0}, Row{13, 0}}) {
        SCOPED_TRACE(row.y);
        EXPECT_EQ(at(mask, 20, row.y), row.want);
    }
}

TEST(SegmentsCoverage, DashPhaseRunsAcrossSegments) {
    // Width 2: dashes over t in [0, 8], gaps over (8, 14), period 14.
    const LineSegment pieces[] = {{0, 5.5f, 10, 5.5f}, {10, 5.5f, 40, 5.5f}};
    const CoverageMask mask = rasterize_segments_coverage(pieces, 2, true, {0, 0, 40, 12});
    EXPECT_EQ(at(mask, 3, 5), 255);   // t = 3.5
    EXPECT_EQ(at(mask, 7, 5), 255);   // t = 7.5
    EXPECT_EQ(at(mask, 9, 5), 0);     // t = 9.5: gap
    EXPECT_EQ(at(mask, 12, 5), 0);    // t = 12.5 on the second segment: still the gap
    EXPECT_EQ(at(mask, 15, 5), 255);  // t = 15.5: the next dash
}

TEST(SegmentsCoverage, ZeroLengthSegmentIsADot) {
    const LineSegment dot[] = {{10.5f, 10.5f, 10.5f, 10.5f}};
    const CoverageMask mask = rasterize_segments_coverage(dot, 4, true, {0, 0, 20, 20});
    EXPECT_EQ(at(mask, 10, 10), 255);
    EXPECT_EQ(at(mask, 12, 10), 128);  // distance 2 = w / 2: half covered
    EXPECT_EQ(at(mask, 13, 10), 0);
}

TEST(PolygonCoverage, InteriorFullEdgesPartial) {
    CoverageMask mask = CoverageMask::zeroed({0, 0, 20, 20});
    const std::vector<std::vector<PointF>> square{{{5.25f, 5}, {15, 5}, {15, 15}, {5.25f, 15}}};
    fill_polygon_coverage(mask, square);
    EXPECT_EQ(at(mask, 10, 10), 255);
    EXPECT_EQ(at(mask, 5, 10), 191);  // centre 5.5 lies 0.25 inside
    EXPECT_EQ(at(mask, 4, 10), 0);
    EXPECT_EQ(at(mask, 15, 10), 0);   // centre 15.5 lies 0.5 outside
}

TEST(CoverageMask, CombinesByMaximum) {
    CoverageMask a = CoverageMask::zeroed({0, 0, 2, 1});
    a.bytes = {10, 200};
    CoverageMask b = CoverageMask::zeroed({1, 0, 2, 1});
    b.bytes = {100, 50};
    a.combine_max(b);
    EXPECT_EQ(a.bytes, (std::vector<std::uint8_t>{10, 200}));
    b.combine_max(a);
    EXPECT_EQ(b.bytes, (std::vector<std::uint8_t>{200, 50}));
}

}  // namespace
}  // namespace brivanta::stroke_coverage
