#include <gtest/gtest.h>

#include <cmath>

#include "capture_view/brush_cursor.hpp"

namespace brivanta::capture_view {
namespace {

TEST(BrushCursor, DiameterRangeAndQuarterPixelKeys) {
    BrushCursorCache cache;
    EXPECT_FALSE(cache.cursor_for_diameter(5.9f));
    EXPECT_FALSE(cache.cursor_for_diameter(512.1f));
    EXPECT_FALSE(cache.cursor_for_diameter(std::nanf("")));
    EXPECT_TRUE(cache.cursor_for_diameter(6));
    EXPECT_TRUE(cache.cursor_for_diameter(512));
    const auto a = cache.cursor_for_diameter(20.1f);
    const auto b = cache.cursor_for_diameter(20.12f);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->image, b->image);  // key 80 both
    const auto c = cache.cursor_for_diameter(20.2f);
    ASSERT_TRUE(c);
    EXPECT_NE(c->image, a->image);  // key 81
    EXPECT_EQ(cache.size(), 4u);
}

TEST(BrushCursor, SixtyFourDiametersAtMost) {
    BrushCursorCache cache;
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(cache.cursor_for_diameter(6 + 0.25f * static_cast<float>(i))) << i;
    EXPECT_FALSE(cache.cursor_for_diameter(40));
    EXPECT_TRUE(cache.cursor_for_diameter(6));  // a cached one is still served
}

TEST(BrushCursor, TheRingIsWhiteOverADarkHaloAndTheRestTransparent) {
    const auto cursor = draw_brush_cursor(80);  // diameter 20: radius 10, cell 25
    ASSERT_EQ(cursor.image->width, 25u);
    EXPECT_EQ(cursor.hot_spot, (core::Point<std::int32_t>{12, 12}));
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &cursor.image->pixels[(std::size_t{y} * 25 + x) * 4]; };
    // Column 22 of row 12: centre offset 10 from the cell centre 12.5, on the ring: white, opaque.
    EXPECT_EQ(pixel(22, 12)[3], 255);
    EXPECT_EQ(pixel(22, 12)[0], 255);
    // The corner lies far from the ring: fully transparent, colour zero (never divided by alpha 0).
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(pixel(0, 0)[ch], 0);
    // Inside the halo only (2 pixels from the ring): alpha = 0.25 × 0.55, colour the halo's own,
    // straight, rounded once: 32, 24, 16.
    const auto* halo = pixel(12, 12 + 10 - 2);  // offset 8.0 → d = 2.0
    const double h = 0.25 * 0.55;
    EXPECT_EQ(halo[3], static_cast<int>(std::round(255 * h)));
    EXPECT_EQ(halo[0], 32);
    EXPECT_EQ(halo[1], 24);
    EXPECT_EQ(halo[2], 16);
    // The centre mark from a diameter of 10 on.
    EXPECT_EQ(pixel(12, 12)[3], 255);
    EXPECT_EQ(pixel(11, 12)[3], 0xCC);
    EXPECT_EQ(pixel(11, 12)[2], 0x10);
    const auto small = draw_brush_cursor(36);  // diameter 9: no centre mark
    const auto m = small.image->width / 2;
    EXPECT_EQ(small.image->pixels[(std::size_t{m} * small.image->width + m) * 4 + 3], 0);
}

}  // namespace
}  // namespace brivanta::capture_view
