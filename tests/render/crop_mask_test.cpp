/*
 * Checks the path from a freehand lasso to a cropped image. The lasso's points are cleaned and
 * split into triangles, the mask is turned into one coverage byte per pixel, and that coverage
 * scales the image's alpha. The last test does the same through a projection from canvas to output
 * pixels.
 */
#include "render/crop_mask.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brivanta::render {
namespace {

LassoMask square_mask(float x0, float y0, float x1, float y1) {
    const std::vector<PointF> points{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // The result is dereferenced unchecked, so callers must pass a square large enough to be
    // accepted as a lasso.
    return *annotation::build_lasso_mask(points);
}

TEST(BuildLassoMask, CleansPointsAndRefusesTinyLassos) {
    // Six points become four: the one with NAN is dropped, and so is the last, which comes back
    // almost onto the first.
    const std::vector<PointF> returning{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {NAN, 3}, {0.1f, 0.1f}};
    const auto mask = annotation::build_lasso_mask(returning);
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(mask->points->size(), 4u);
    EXPECT_EQ(mask->bounds, (RectF{0, 0, 10, 10}));
    // Adds up half the absolute cross product of each triangle, so winding does not matter; the
    // sum must equal the square's 10 × 10 = 100.
    float area = 0;
    for (const annotation::MaskTriangle& t : *mask->triangles)
        area += std::abs((t[1].x - t[0].x) * (t[2].y - t[0].y) - (t[1].y - t[0].y) * (t[2].x - t[0].x)) / 2;
    EXPECT_NEAR(area, 100.0f, 1e-3);

    const std::vector<PointF> narrow{{0, 0}, {4, 0}, {2, 10}};
    EXPECT_FALSE(annotation::build_lasso_mask(narrow).has_value());
    // The bounds are 100 × 100 but the enclosed area is only about 0.3, so large bounds alone do
    // not make a lasso acceptable.
    const std::vector<PointF> sliver{{0, 0}, {100, 100}, {50, 50.004f}, {0, 0.004f}};
    EXPECT_FALSE(annotation::build_lasso_mask(sliver).has_value());
    const std::vector<PointF> two{{0, 0}, {10, 10}};
    EXPECT_FALSE(annotation::build_lasso_mask(two).has_value());
}

TEST(RasterizeMaskCoverage, FigureEightFillsBothLoops) {
    // The outline crosses itself at (10, 10) and its loops run in opposite directions, so their
    // signed areas cancel to 0. The lasso must still be accepted and both loops filled.
    const std::vector<PointF> eight{{0, 0}, {20, 20}, {20, 0}, {0, 20}};
    const auto mask = annotation::build_lasso_mask(eight);
    ASSERT_TRUE(mask.has_value());
    const auto coverage = rasterize_mask_coverage(*mask, {0, 0, 20, 20});
    EXPECT_EQ(coverage[10 * 20 + 2], 255);   // inside the left loop
    EXPECT_EQ(coverage[10 * 20 + 17], 255);  // inside the right loop
    EXPECT_EQ(coverage[2 * 20 + 10], 0);     // above the crossing
}

TEST(RasterizeMaskCoverage, SubScanlinesAndHalfOpenEdges) {
    const LassoMask mask = square_mask(2.5f, 2, 10, 10);
    const auto coverage = rasterize_mask_coverage(mask, {0, 0, 12, 12});
    // The left edge at 2.5 covers half of column 2, and 0.5 × 255 = 127.5 rounds to 128.
    EXPECT_EQ(coverage[5 * 12 + 2], 128);  // half covered on all four sub-scanlines
    EXPECT_EQ(coverage[5 * 12 + 5], 255);
    EXPECT_EQ(coverage[2 * 12 + 5], 255);  // the top edge row is fully inside
    EXPECT_EQ(coverage[10 * 12 + 5], 0);   // the bottom edge row is outside
    EXPECT_EQ(coverage[5 * 12 + 10], 0);
    const LassoMask quarter = square_mask(0, 1.5f, 10, 10);  // two of four sub-scanlines inside
    // The requested area is the single pixel (3, 1), whose row spans y 1 to 2. The mask starts at
    // 1.5, so 2 / 4 × 255 rounds to 128.
    EXPECT_EQ(rasterize_mask_coverage(quarter, {3, 1, 1, 1})[0], 128);
}

TEST(ApplyCropMask, ScalesAlphaAndClearsOutside) {
    const LassoMask mask = square_mask(2.5f, 2, 10, 10);
    BgraImage image = render::new_bgra_image({0, 0, 12, 12});
    std::fill(image.pixels.begin(), image.pixels.end(), 200);
    for (std::size_t i = 3; i < image.pixels.size(); i += 4) image.pixels[i] = 255;
    apply_crop_mask(mask, image, {0, 0, 12, 12});
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        const std::uint8_t* p = &image.pixels[(y * 12 + x) * 4];
        return std::vector<std::uint8_t>(p, p + 4);
    };
    // Only alpha is scaled at a partly covered pixel; the colour bytes stay 200. A pixel fully
    // outside loses its colour as well.
    EXPECT_EQ(pixel(2, 5), (std::vector<std::uint8_t>{200, 200, 200, 128}));
    EXPECT_EQ(pixel(5, 5), (std::vector<std::uint8_t>{200, 200, 200, 255}));
    EXPECT_EQ(pixel(0, 0), (std::vector<std::uint8_t>{0, 0, 0, 0}));

    BgraImage outside = render::new_bgra_image({0, 0, 3, 3});
    std::fill(outside.pixels.begin(), outside.pixels.end(), 255);
    // The image's area does not touch the mask at all, so all 3 × 3 × 4 = 36 bytes are cleared.
    apply_crop_mask(mask, outside, {50, 50, 3, 3});
    EXPECT_EQ(outside.pixels, std::vector<std::uint8_t>(36, 0));
}

TEST(ApplyProjectedCropMask, FollowsTheProjection) {
    const LassoMask mask = square_mask(10, 10, 20, 20);
    BgraImage image = render::new_bgra_image({0, 0, 20, 20});
    std::fill(image.pixels.begin(), image.pixels.end(), 255);
    // Canvas (10, 10)-(20, 20) at scale 2 lands on output (0, 0)-(20, 20): all inside but the
    // half-pixel edge shifted by the offset.
    apply_projected_crop_mask(mask, image, {{10, 10, 10, 10}, 0.5f, 0, 20, 20, 2, 2});
    // The mask's right edge falls at 19.5 on the output, so column 19 is half covered and keeps an
    // alpha of 128.
    EXPECT_EQ(image.pixels[(5 * 20 + 19) * 4 + 3], 128);
    EXPECT_EQ(image.pixels[(5 * 20 + 5) * 4 + 3], 255);
}

}  // namespace
}  // namespace brivanta::render
