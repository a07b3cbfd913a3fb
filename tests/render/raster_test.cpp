/*
 * Pins the exact bytes that the raster functions produce on straight-alpha BGRA images, from
 * blending one pixel up to composing tiles and blurring. Small cases compare with tables worked
 * out by hand, while the larger blur and sampling tests compare two routes to the same pixels,
 * such as a slow window mean against the real blur. Images are rows of four bytes per pixel
 * without padding, so pixel (x, y) starts at (y * width + x) * 4. Rectangles are in canvas
 * coordinates, so a region that starts off the origin has to be shifted before its pixels are
 * indexed. Random images use fixed seeds, which makes a failure repeatable.
 */
#include "render/raster.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brivanta::render {
namespace {

BgraImage solid(std::uint32_t width, std::uint32_t height, BgraColour colour) {
    BgraImage image = new_bgra_image({0, 0, width, height});
    // The step of 4 is one pixel, and the colour is copied in memory order: blue, green, red,
    // alpha.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4)
        std::copy(colour.begin(), colour.end(), image.pixels.begin() + static_cast<long>(i));
    return image;
}

TEST(PixelRects, IntersectOnlyWhenTheyOverlap) {
    struct Case { const char* name; PixelRect a, b; std::optional<PixelRect> want; };
    // Rectangles are half-open: x 0 with width 10 covers columns 0 to 9, so a neighbour starting
    // at 10 shares no pixel. The answer is then nullopt, not a rectangle of width zero, and
    // callers may take any returned rectangle as non-empty.
    const Case cases[] = {
        {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, PixelRect{5, 5, 5, 5}},
        {"edge to edge horizontally", {0, 0, 10, 10}, {10, 0, 5, 5}, std::nullopt},
        {"edge to edge vertically", {0, 0, 10, 10}, {0, 10, 5, 5}, std::nullopt},
        {"zero width", {3, 3, 0, 4}, {0, 0, 10, 10}, std::nullopt},
        {"contained", {2, 3, 4, 5}, {0, 0, 10, 10}, PixelRect{2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::intersect(c.a, c.b), c.want);
        // The swapped call holds the function to the same answer whichever rectangle comes first.
        EXPECT_EQ(core::intersect(c.b, c.a), c.want);
    }
}

TEST(BlendPixel, SourceOverOnStraightAlpha) {
    struct Case { const char* name; BgraColour target; float w; BgraColour want; };
    // Alpha is straight, so the colour is not scaled by it. Half weight over a transparent pixel
    // keeps 10, 20, 30 and gives alpha 127.5, rounded to 128; over opaque black the colour itself
    // halves to 5, 10, 15. At weight 0 or below even the target's alpha of 77 must survive. A huge
    // weight has to act as 1 rather than overflow on its way to a byte.
    const Case cases[] = {
        {"weight 1 over transparent", {9, 9, 9, 0}, 1.0f, {10, 20, 30, 255}},
        {"weight 1 over opaque", {200, 100, 50, 255}, 1.0f, {10, 20, 30, 255}},
        {"weight 0 leaves target", {200, 100, 50, 77}, 0.0f, {200, 100, 50, 77}},
        {"negative weight leaves target", {200, 100, 50, 77}, -1.0f, {200, 100, 50, 77}},
        {"half over transparent keeps colour", {0, 0, 0, 0}, 0.5f, {10, 20, 30, 128}},
        {"half over opaque black", {0, 0, 0, 255}, 0.5f, {5, 10, 15, 255}},
        {"weight far above 1 over transparent", {0, 0, 0, 0}, 1e18f, {10, 20, 30, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The blend works in place, so each case starts from its own copy of the target.
        BgraColour pixel = c.target;
        blend_bgra_pixel(pixel.data(), 10, 20, 30, c.w);
        EXPECT_EQ(pixel, c.want);
    }
    BgraColour white_half{0, 0, 0, 0};
    // This entry point takes a packed 0xRRGGBB colour, unlike the separate blue, green and red
    // arguments above. That is why 0x112233 below lands in memory as 0x33, 0x22, 0x11.
    blend_colour_into_pixel(white_half.data(), 0xFFFFFF, 0.5f);
    EXPECT_EQ(white_half, (BgraColour{255, 255, 255, 128}));
    BgraColour clamped{0, 0, 0, 0};
    blend_colour_into_pixel(clamped.data(), 0x112233, 7.0f);  // coverage clamps to 1
    EXPECT_EQ(clamped, (BgraColour{0x33, 0x22, 0x11, 255}));
}

// Rounds to the nearest byte, halves away from zero, then clamps: however large the value.
TEST(RoundToByte, RoundsThenClamps) {
    struct Case { const char* name; float value; std::uint8_t want; };
    // 0.49999997f is the largest float below a half. Adding 0.5f to it rounds up to 1.0f, so the
    // shortcut of adding a half and truncating would return 1 here. 1e19 is past the signed 64-bit
    // limit of about 9.2e18, so a value has to be clamped before any conversion to such an
    // integer. NaN has no order, and by definition here it becomes 0.
    const Case cases[] = {
        {"not a number", std::nanf(""), 0},          {"negative infinity", -INFINITY, 0},
        {"negative", -0.7f, 0},                      {"just below a half", 0.49999997f, 0},
        {"a half", 0.5f, 1},                         {"254 and a half", 254.5f, 255},
        {"just above the top", 255.49f, 255},        {"beyond a 64-bit integer", 1e19f, 255},
        {"positive infinity", INFINITY, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(round_to_byte(c.value), c.want);
    }
}

TEST(BlitRegion, BlendsOnlyWhereRectanglesMeet) {
    // Black target and white source make any one colour byte enough to tell whether a pixel was
    // painted.
    BgraImage target = solid(4, 4, {0, 0, 0, 255});
    BgraImage source = solid(2, 2, {255, 255, 255, 255});
    source.pixels[3] = 0;  // the first source pixel is transparent
    // Both rectangles share one coordinate space. The source starts at (12, 12) and the target at
    // (10, 10), so the source lands on local pixels (2, 2) to (3, 3).
    blit_bgra_region(target, {10, 10, 4, 4}, source, {12, 12, 2, 2});
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x) {
            // The last term excludes local (2, 2), which receives the transparent source pixel and
            // so stays black.
            const bool white = x >= 2 && y >= 2 && !(x == 2 && y == 2);
            EXPECT_EQ(target.pixels[(y * 4 + x) * 4], white ? 255 : 0) << x << "," << y;
        }
}

TEST(ComposeTileCanvas, TilesOverwriteInOrderThenBase) {
    const BgraImage red = solid(4, 4, {0, 0, 255, 255});
    const BgraImage green = solid(4, 4, {0, 255, 0, 255});
    const BgraImage blue = solid(2, 2, {255, 0, 0, 255});
    TileSet set;
    // Red covers canvas columns 0 to 3 and green 2 to 5, so they share columns 2 and 3, where the
    // later list entry has to win.
    set.tiles = {{red.pixels, {0, 0, 4, 4}}, {green.pixels, {2, 0, 4, 4}}};
    set.base = Tile{blue.pixels, {5, 2, 2, 2}};
    // The region starts at canvas (1, 1), so output pixel (x, y) shows canvas (x + 1, y + 1). The
    // origin is off zero on purpose: a composer that ignored it would shift every colour checked
    // below.
    const BgraImage out = compose_tile_canvas(set, {1, 1, 6, 3});
    ASSERT_EQ(out.width, 6u);
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        const auto* p = &out.pixels[(y * out.width + x) * 4];
        return BgraColour{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(pixel(0, 0), (BgraColour{0, 0, 255, 255}));  // canvas (1, 1): red only
    EXPECT_EQ(pixel(1, 0), (BgraColour{0, 255, 0, 255}));  // canvas (2, 1): green overwrote red
    EXPECT_EQ(pixel(4, 1), (BgraColour{255, 0, 0, 255}));  // canvas (5, 2): base on top
    // Red ends at column 3, green at column 5, and the base begins only at row 2. With no
    // background set, what is left over is opaque black, not transparent.
    EXPECT_EQ(pixel(5, 0), (BgraColour{0, 0, 0, 255}));    // canvas (6, 1): uncovered, black
}

TEST(ComposeTileCanvas, UncoveredRectangleIsBackground) {
    TileSet set;
    // A background alpha of 4 shows that the colour is stored as given, neither blended over black
    // nor forced opaque.
    set.background = BgraColour{1, 2, 3, 4};
    const BgraImage out = compose_tile_canvas(set, {0, 0, 3, 2});
    for (std::size_t i = 0; i < out.pixels.size(); i += 4)
        EXPECT_EQ((BgraColour{out.pixels[i], out.pixels[i + 1], out.pixels[i + 2], out.pixels[i + 3]}),
                  (BgraColour{1, 2, 3, 4}));
}

TEST(SampleTiledImagePixel, AgreesWithTheComposedCanvasAndItsEdgeRules) {
    // Distinct bytes per pixel and per tile, so a wrong tile, row, column or byte order shows.
    const auto ramp = [](std::uint32_t w, std::uint32_t h, std::uint8_t tag) {
        BgraImage image = solid(w, h, {0, 0, 0, 0});
        // Stepping by 7, which shares no factor with 256, repeats a byte only after 256 steps,
        // more than any image here has. In the tile tagged 10, pixel 2 starts at byte 8 and so
        // holds 66, 73, 80, 87.
        for (std::size_t i = 0; i < image.pixels.size(); ++i)
            image.pixels[i] = static_cast<std::uint8_t>(tag + i * 7);
        return image;
    };
    const BgraImage a = ramp(5, 3, 10), b = ramp(3, 4, 90), base = ramp(2, 2, 200);
    TileSet set;
    // Tile a covers columns 1 to 5 and rows 0 to 2, b covers columns 4 to 6 and rows 1 to 4, so
    // they overlap, and the base lies over part of b. Column 0, column 7 and row 5 stay uncovered,
    // so the comparison below meets tile, overlap, base and background pixels.
    set.tiles = {{a.pixels, {1, 0, 5, 3}}, {b.pixels, {4, 1, 3, 4}}};
    set.base = Tile{base.pixels, {5, 3, 2, 2}};
    set.background = BgraColour{11, 22, 33, 44};
    const PixelRect whole{0, 0, 8, 6};
    const BgraImage canvas = compose_tile_canvas(set, whole);
    for (std::uint32_t y = 0; y < whole.height; ++y)
        for (std::uint32_t x = 0; x < whole.width; ++x) {
            const auto* p = &canvas.pixels[(y * whole.width + x) * 4];
            // The fractions check that a position belongs to the pixel it falls in: x = 2.9 is
            // still column 2, where rounding to nearest would give 3.
            const float fx = static_cast<float>(x) + 0.9f, fy = static_cast<float>(y) + 0.25f;
            EXPECT_EQ(sample_tiled_image_pixel(set, fx, fy), (BgraColour{p[0], p[1], p[2], p[3]}))
                << x << "," << y;
        }

    // A tile two and a half pixels short still answers for the pixels before its bytes run out.
    const BgraImage c = ramp(3, 2, 50);
    TileSet short_set;
    // The image has 24 bytes and the tile gets 14, which is three whole pixels and half of the
    // fourth. Pixel 2 ends at byte 12 and can be read; pixel 3 would need 16 bytes. No background
    // is set, so the fallback is opaque black.
    short_set.tiles = {{std::span(c.pixels).first(c.pixels.size() - 10), {2, 2, 3, 2}}};
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        const TileSet* set;
        float x, y;
        BgraColour expected;
    };
    const auto at = [&](const BgraImage& image, std::size_t index) {
        return BgraColour{image.pixels[index * 4], image.pixels[index * 4 + 1], image.pixels[index * 4 + 2],
                          image.pixels[index * 4 + 3]};
    };
    // Tile a starts at column 1, so x = 3.9 falls in canvas column 3 and in the tile's own pixel
    // 2. NaN, infinity and 4.5e9, which is above the 32-bit limit of 4294967295, cannot be
    // converted to such an integer directly, since C++ leaves the result undefined; the sampler
    // has to deal with them first.
    const Case cases[] = {
        {&set, 3.9f, 0.0f, at(a, 2)},                      // 3.9 is pixel 3
        {&set, -0.0f, -0.0f, set.background.value()},       // negative zero is zero: uncovered
        {&set, -0.5f, 1.0f, set.background.value()},
        {&set, nan, 1.0f, set.background.value()},
        {&set, 2.0f, inf, set.background.value()},
        {&set, 4.5e9f, 1.0f, set.background.value()},     // saturates onto the canvas's last column
        {&short_set, 4.0f, 2.0f, at(c, 2)},
        {&short_set, 2.0f, 3.0f, BgraColour{0, 0, 0, 255}},  // its bytes ran out; opaque black
    };
    for (const Case& c_ : cases)
        EXPECT_EQ(sample_tiled_image_pixel(*c_.set, c_.x, c_.y), c_.expected) << c_.x << "," << c_.y;
}

TEST(ComposeSourceRegion, RefusesRegionsOutsideOrOverBudget) {
    LayeredSource source;
    source.width = 8000;
    source.height = 5000;
    // 8000 × 4000 is exactly 32,000,000 pixels, so the budget is inclusive. One more row makes
    // 32,008,000, which still fits inside the 8000 × 5000 source and is refused for its size
    // alone.
    EXPECT_TRUE(compose_source_region(source, {0, 0, 8000, 4000}).has_value());
    const auto over = compose_source_region(source, {0, 0, 8000, 4001});
    ASSERT_FALSE(over.has_value());
    EXPECT_EQ(over.error().message().zh, "截图内容输出超出来源或 3200 万像素预算");
    // Columns 7999 and 8000 are asked for, but the last one is 7999. A region that sticks out is
    // refused, not clipped.
    EXPECT_FALSE(compose_source_region(source, {7999, 0, 2, 1}).has_value());
    EXPECT_FALSE(compose_source_region(source, {0, 0, 0, 1}).has_value());
}

TEST(ComposeSourceRegion, PlacesImagesOverTheBackground) {
    LayeredSource source;
    source.width = 4;
    source.height = 1;
    source.background = {7, 7, 7, 255};
    // The image sits at column 2 and the region starts at column 1, so it appears as the middle
    // one of three output pixels.
    source.images.push_back({std::make_shared<BgraImage>(solid(1, 1, {1, 2, 3, 255})), 2, 0});
    const auto out = compose_source_region(source, {1, 0, 3, 1});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->pixels, (std::vector<std::uint8_t>{7, 7, 7, 255, 1, 2, 3, 255, 7, 7, 7, 255}));
}

TEST(BoxBlur, AveragesTheClippedWindow) {
    // With a single pixel the window is cut down to that pixel, so the mean gives back the same
    // bytes.
    BgraImage single = solid(1, 1, {40, 50, 60, 70});
    box_blur_bgra(single, 1);
    EXPECT_EQ(single.pixels, (std::vector<std::uint8_t>{40, 50, 60, 70}));

    BgraImage row = solid(3, 1, {0, 0, 0, 200});
    row.pixels[4] = 90;
    box_blur_bgra(row, 1);
    // The divisor is the number of pixels left in the window after clipping. Both ends see two
    // pixels, 90 / 2 = 45, and the middle sees three, 90 / 3 = 30. Dividing by the full width
    // everywhere would darken the edges.
    EXPECT_EQ(row.pixels[0], 45);
    EXPECT_EQ(row.pixels[4], 30);
    EXPECT_EQ(row.pixels[8], 45);
    EXPECT_EQ(row.pixels[3], 200);  // alpha unchanged

    // A radius far larger than the image averages everything, in both directions.
    BgraImage square = solid(3, 3, {0, 0, 0, 255});
    // This is the red byte of the centre pixel. The pass along the rows spreads 90 to 30 across
    // the middle row, and the pass down the columns turns each 30 into 10.
    square.pixels[(1 * 3 + 1) * 4 + 2] = 90;
    box_blur_bgra(square, 100);
    for (std::size_t i = 0; i < square.pixels.size(); i += 4) EXPECT_EQ(square.pixels[i + 2], 10);
}

TEST(CoverageRamp, HoldsTheColourAtEveryLevel) {
    const CoverageRamp ramp = coverage_ramp(0x336699);
    // Level 0 clears the colour bytes as well as alpha, so the entry is four zeros instead of the
    // colour with no alpha.
    EXPECT_EQ(ramp[0], (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(ramp[255], (std::array<std::uint8_t, 4>{0x99, 0x66, 0x33, 255}));
    // An entry's alpha equals its index, which lets a coverage byte select its entry directly.
    EXPECT_EQ(ramp[128][3], 128);
    // The alpha byte is 0 although the pixel has text in it, so coverage must come from the colour
    // bytes. Here it is 200, the green byte and also the largest.
    const std::uint8_t gdi_pixel[4] = {10, 200, 30, 0};
    EXPECT_EQ(coverage_from_text_pixel(gdi_pixel), 200);
}

}  // namespace
}  // namespace brivanta::render

#include <random>

namespace brivanta::render {
namespace {

// The window mean computed the slow way, for comparison.
BgraImage naive_blur(const BgraImage& in, std::uint32_t r) {
    // Both buffers start as copies because the passes write only three bytes per pixel; alpha
    // comes through from the input.
    BgraImage mid = in, out = in;
    const auto pass = [&](const BgraImage& from, BgraImage& to, bool horizontal) {
        for (std::uint32_t y = 0; y < from.height; ++y)
            for (std::uint32_t x = 0; x < from.width; ++x) {
                const std::uint32_t along = horizontal ? x : y, size = horizontal ? from.width : from.height;
                // The coordinates are unsigned, so the lower bound is tested before subtracting,
                // or it would wrap near the left and top edges. With r = 5 the first pixel
                // averages 0 to 5, six pixels.
                const std::uint32_t lo = along >= r ? along - r : 0, hi = std::min(size - 1, along + r);
                for (std::uint32_t c = 0; c < 3; ++c) {
                    std::uint32_t sum = 0;
                    for (std::uint32_t k = lo; k <= hi; ++k)
                        sum += from.pixels[((horizontal ? y : k) * from.width + (horizontal ? k : x)) * 4 + c];
                    // Division truncates, and it does so in each pass, so the reference has to
                    // round at the same two points as the real blur to match its bytes.
                    to.pixels[(y * from.width + x) * 4 + c] = static_cast<std::uint8_t>(sum / (hi - lo + 1));
                }
            }
    };
    // Rows go first and columns second. Swapping them can change a byte, since the first pass has
    // already dropped its fractions.
    pass(in, mid, true);
    pass(mid, out, false);
    return out;
}

TEST(BoxBlur, MatchesTheWindowMeanForAnyRadius) {
    std::mt19937 random(11);
    BgraImage image = new_bgra_image({0, 0, 150, 40});
    for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>(random() % 256);
    // Radius 21 makes a window of 43, wider than the 40 rows but not the 150 columns, and 200 goes
    // past both dimensions. The list thus mixes unclipped, partly clipped and fully clipped
    // windows.
    for (std::uint32_t r : {1u, 5u, 21u, 64u, 200u}) {
        SCOPED_TRACE(r);
        // The blur overwrites its argument, so the original is kept for the reference and for the
        // next radius.
        BgraImage fast = image;
        box_blur_bgra(fast, r);
        EXPECT_EQ(fast.pixels, naive_blur(image, r).pixels) << "seed 11";
    }
}

// Blurring only as far as a region needs gives that region the bytes of the full passes, wherever
// the region sits (corners, edges, middle, wider than the image) and however far the windows reach.
TEST(BoxBlur, RegionPassesMatchTheFullPassesInsideTheRegion) {
    std::mt19937 random(5);
    BgraImage image = new_bgra_image({0, 0, 90, 50});
    for (auto& byte : image.pixels) byte = static_cast<std::uint8_t>(random() % 256);
    struct Case { const char* name; std::uint32_t radius, passes; PixelRect needed; };
    // Each pass reads one radius further out, so three passes of radius 4 make a region depend on
    // pixels up to 12 away. The last case starts inside the 90 × 50 image and extends far beyond
    // it, leaving a 20 × 20 part to compare.
    const Case cases[] = {
        {"middle", 4, 3, {30, 20, 17, 9}},
        {"top left corner", 4, 3, {0, 0, 6, 5}},
        {"bottom right corner", 5, 3, {80, 44, 10, 6}},
        {"one pixel", 1, 3, {45, 25, 1, 1}},
        {"window past both edges", 40, 2, {10, 10, 60, 20}},
        {"one pass", 3, 1, {20, 5, 30, 30}},
        {"larger than the image", 2, 3, {70, 30, 500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BgraImage full = image, limited = image;
        for (std::uint32_t pass = 0; pass < c.passes; ++pass) box_blur_bgra(full, c.radius);
        box_blur_bgra_passes(limited, c.radius, c.passes, c.needed);
        // The dereference relies on each case overlapping the image; a case placed wholly outside
        // would give nullopt here. Pixels beyond this rectangle are not compared, as the limited
        // blur makes no promise about them.
        const auto inside = *core::intersect(c.needed, {0, 0, image.width, image.height});
        for (std::uint32_t y = inside.y; y < inside.y + inside.height; ++y)
            for (std::uint32_t x = inside.x; x < inside.x + inside.width; ++x)
                for (std::uint32_t b = 0; b < 4; ++b) {
                    const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4 + b;
                    ASSERT_EQ(limited.pixels[i], full.pixels[i]) << "x " << x << " y " << y << " byte " << b;
                }
    }
}

}  // namespace
}  // namespace brivanta::render

namespace brivanta::render {
namespace {

// Wide windows whose sums sit just below a multiple of the window size must still truncate to
// the lower value: a row of 255 with one 0 averages to 254 wherever the window holds the 0.
TEST(BoxBlur, TruncatesWideWindowsExactly) {
    BgraImage row = new_bgra_image({0, 0, 20000, 1});
    for (std::size_t i = 0; i < row.pixels.size(); ++i) row.pixels[i] = 255;
    // Only the blue byte of pixel 0 is cleared, so green stays constant and must average to
    // exactly 255.
    row.pixels[0] = 0;
    box_blur_bgra(row, 9000);  // windows of 9001 to 18001 pixels
    for (std::uint32_t x = 0; x < row.width; ++x) {
        // Column 9000 is the last whose window reaches column 0. It averages 18001 pixels with one
        // zero: 255 * 18000 / 18001 is about 254.986, so even a small upward error in the division
        // would yield 255.
        ASSERT_EQ(row.pixels[x * 4], x <= 9000 ? 254 : 255) << "x " << x;
        ASSERT_EQ(row.pixels[x * 4 + 1], 255) << "x " << x;
    }
}

}  // namespace
}  // namespace brivanta::render

namespace brivanta::render {
namespace {

TEST(OutlineCoverage, FullWithinTheRadiusNoneBeyondTheRampAndLinearBetween) {
    struct Case {
        float radius, ramp;
        std::vector<float> squared;
        std::vector<std::uint8_t> bytes;
    };
    // Inputs are squared distances and coverage falls from full at the radius to none at radius
    // plus ramp. For radius 2 and ramp 1, 5.0625 is distance 2.25, so (3 − 2.25) / 1 = 0.75 and
    // 191.25 rounds to 191.
    const Case cases[] = {
        // 2.5 is half-way down the ramp: 127.5 rounds away from zero.
        {2, 1, {4, 6.25f, 9, 0, 100, 5.0625f}, {255, 128, 0, 255, 0, 191}},
        // A wider ramp than radius: distance 2 is (3.5 − 2) / 2 = 0.75 of the way, 1.5 is full.
        {1.5f, 2, {4, 2.25f, 12.25f, 1}, {191, 255, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.radius);
        std::vector<std::uint8_t> out{7};  // what the list held stays in front
        coverage_from_squared_distances(c.squared, c.radius, c.ramp, out);
        std::vector<std::uint8_t> expected{7};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(out, expected);
    }
}

}  // namespace
}  // namespace brivanta::render
