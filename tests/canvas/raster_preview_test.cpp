/*
 * Checks how a pinned image is reduced for preview and how its transparency is shown. Planning
 * turns a source range and a density into a raster range and the scale really used, cut down when
 * the raster would be too large. Rendering takes such a plan, averages the source pixels under
 * each output pixel, and either keeps alpha or blends over a checkerboard. The helpers at the end
 * work on pixel buffers without a plan.
 */
#include "canvas/source/raster_preview.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brivanta::canvas {
namespace {

TEST(PlanRasterPreview, ScalesAndShrinksIntoTheBudget) {
    struct Case { const char* name; PixelRange range; double density; RasterPlan want; };
    // Densities above 1 are held at 1, so a preview never enlarges. In the wide image 1,000 ×
    // 0.0512 = 51.2, and the end is rounded up to 52.
    const Case cases[] = {
        {"density above 1", {3, 4, 100, 50}, 2.0, {{3, 4, 100, 50}, 1.0}},
        {"wide image", {0, 0, 20'000, 1'000}, 1024.0 / 20'000, {{0, 0, 1'024, 52}, 1024.0 / 20'000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = plan_raster_preview(c.range, c.density);
        ASSERT_TRUE(plan.has_value());
        EXPECT_EQ(*plan, c.want);
    }
    const auto square = plan_raster_preview({0, 0, 10'000, 10'000}, 1.0);
    ASSERT_TRUE(square.has_value());
    // At full density this would be 100,000,000 pixels; 2,828 × 2,828 is 7,997,584.
    EXPECT_EQ(square->raster, (PixelRange{0, 0, 2'828, 2'828}));
    const auto strip = plan_raster_preview({0, 0, 65'535, 488}, 1.0);
    ASSERT_TRUE(strip.has_value());
    // The longer side is what limits this one: the scale is 16,384 / 65,535, a little over a
    // quarter, so the height is 122.002 and rounds up to 123, not 122.
    EXPECT_EQ(strip->raster, (PixelRange{0, 0, 16'384, 123}));
    const auto fractional = plan_raster_preview({3, 3, 3, 3}, 0.5);
    ASSERT_TRUE(fractional.has_value());
    EXPECT_EQ(fractional->raster, (PixelRange{1, 1, 2, 2}));  // floor(1.5) … ceil(3)
}

TEST(PlanRasterPreview, RefusesBadRangesAndDensities) {
    const char* invalid = "贴图预览范围或像素密度无效";
    struct Case { PixelRange range; double density; const char* want; };
    const Case cases[] = {
        {{0, 0, 10, 10}, 0.0, invalid},
        {{0, 0, 10, 10}, -1.0, invalid},
        {{0, 0, 10, 10}, INFINITY, invalid},
        {{0, 0, 10, 10}, NAN, invalid},
        {{0, 0, 0, 10}, 1.0, invalid},
        {{std::numeric_limits<std::uint32_t>::max(), 0, 1, 1}, 1.0, "贴图预览范围溢出"},
    };
    for (const auto& c : cases) {
        const auto plan = plan_raster_preview(c.range, c.density);
        ASSERT_FALSE(plan.has_value());
        EXPECT_EQ(plan.error().message().zh, c.want);
    }
}

TEST(RenderRasterPreview, AveragesByAreaWithHalvesRoundedUp) {
    const std::vector<std::uint8_t> pixels{0, 0, 0, 255, 255, 255, 255, 255};
    for (bool keep_alpha : {false, true}) {
        const auto out = render_raster_preview(2, 1, pixels, {{0, 0, 1, 1}, 0.5}, keep_alpha);
        ASSERT_TRUE(out.has_value());
        // (0 + 255) / 2 = 127.5 rounds up to 128. Both pixels are opaque, so keeping alpha makes
        // no difference.
        EXPECT_EQ(*out, (std::vector<std::uint8_t>{128, 128, 128, 255}));
    }
}

TEST(RenderRasterPreview, AlphaHandling) {
    // 2 × 2: two fully transparent pixels on the left, half-transparent red on the right.
    const std::vector<std::uint8_t> pixels{9, 9, 9, 0, 0, 0, 255, 128, 9, 9, 9, 0, 0, 0, 255, 128};
    const auto kept = render_raster_preview(2, 2, pixels, {{0, 0, 2, 1}, 1.0}, true);
    ASSERT_TRUE(kept.has_value());
    // The 9s of the fully transparent pixel come out as 0: a colour that can't be seen must not
    // leak into the result.
    EXPECT_EQ(*kept, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 255, 128}));
    // Without alpha the transparent pixel shows the checkerboard's light grey at (0, 0).
    const auto shown = render_raster_preview(2, 2, pixels, {{0, 0, 2, 1}, 1.0}, false);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ((std::vector<std::uint8_t>(shown->begin(), shown->begin() + 4)),
              (std::vector<std::uint8_t>{224, 224, 224, 255}));
    // Red over the light grey of 224: (32,640 + 28,448 + 127) / 255 gives 240. The added 127
    // rounds to the nearest value.
    EXPECT_EQ((*shown)[6], (255 * 128 + 127 * 224 + 127) / 255);
}

TEST(RenderRasterPreview, RefusesBadInput) {
    const std::vector<std::uint8_t> pixels(16, 255);
    // 2 × 2 pixels need 16 bytes; one less must be refused before anything is read.
    const auto short_buffer = render_raster_preview(2, 2, std::span(pixels).first(15), {{0, 0, 1, 1}, 1.0}, false);
    ASSERT_FALSE(short_buffer.has_value());
    EXPECT_EQ(short_buffer.error().message().zh, "贴图显示预览尺寸或像素缓冲无效");
    const auto outside = render_raster_preview(2, 2, pixels, {{5, 5, 1, 1}, 1.0}, false);
    ASSERT_FALSE(outside.has_value());
    EXPECT_EQ(outside.error().message().zh, "贴图预览栅格超出原图");
}

TEST(DisplayPixels, CheckerboardAndBlack) {
    // Pixel at (15, 0) is in the light cell, (16, 0) in the dark one.
    const std::vector<std::uint8_t> transparent{0, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 255};
    EXPECT_EQ(checkerboard_composite(transparent, 3, {15, 0}),
              (std::vector<std::uint8_t>{224, 224, 224, 255, 192, 192, 192, 255, 10, 20, 30, 255}));
    const std::vector<std::uint8_t> half{200, 100, 50, 128};
    // 200 × 128 / 255 = 100.4, which gives 100; the result is always opaque.
    EXPECT_EQ(premultiply_over_black(half), (std::vector<std::uint8_t>{100, 50, 25, 255}));
    const std::vector<std::uint8_t> grid{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 254, 0, 0, 0, 255};
    // The pixel with alpha 254 is at column 0 of row 1. The bounds are rows first, then columns,
    // with exclusive ends: rows 0 to 1 miss it, and rows 1 to 1 are empty.
    EXPECT_TRUE(rect_has_transparent_pixel(grid, 2, 0, 2, 0, 2));
    EXPECT_FALSE(rect_has_transparent_pixel(grid, 2, 0, 1, 0, 2));
    EXPECT_FALSE(rect_has_transparent_pixel(grid, 2, 1, 1, 0, 2));
}

}  // namespace
}  // namespace brivanta::canvas
