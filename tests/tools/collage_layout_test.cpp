/*
 * Checks where collage images are placed, how sizes are scaled and limited, how pixels are
 * blended, and the composed picture as a whole. lay_out_collage returns the placed items together
 * with the canvas size, and compose_collage draws the images on that canvas. Expected positions
 * are written out by hand, while the blend is compared with a separate floating-point calculation.
 * Images are passed as pointers, so each test keeps them in local variables for as long as the
 * list is used.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "support/pattern_image.hpp"
#include "tools/collage_layout.hpp"

namespace brivanta::tools {
namespace {

// Turns a result into text, so one comparison covers both an unexpected success, which reads "ok",
// and a wrong message.
template <class T>
std::string message_of(const core::Result<T>& result) {
    return result ? "ok" : result.error().message().en;
}

// Inside this namespace, testing finds brivanta::testing before the gtest namespace of the same
// name.
image::BgraImage sized(std::uint32_t width, std::uint32_t height) { return testing::asymmetric_pattern(width, height); }

// Holds just an item's rectangle, so whole layouts can be compared with one equality.
struct Placed {
    std::uint32_t x, y, width, height;
    friend bool operator==(const Placed&, const Placed&) = default;
};

std::vector<Placed> placed(const std::vector<CollageItem>& items) {
    std::vector<Placed> out;
    for (const CollageItem& item : items) out.push_back({item.x, item.y, item.width, item.height});
    return out;
}

TEST(CollageLayout, PlacesRowsColumnsAndGridsByAlignment) {
    const image::BgraImage a = sized(100, 50), b = sized(60, 80);
    const std::vector<const image::BgraImage*> two = {&a, &b};
    struct Case {
        CollageLayout layout;
        CollageAlignment alignment;
        std::uint32_t canvas_width, canvas_height;
        std::vector<Placed> items;
    };
    // With a gap of 8 the row is 100 + 8 + 60 = 168 wide and as tall as the taller image, 80. The
    // 50-high image then starts at (80 - 50) / 2 = 15 when centred and at 30 when aligned to the
    // end. In the column the second image starts at y = 50 + 8 = 58 and x = (100 - 60) / 2 = 20.
    const std::vector<Case> cases = {
        {CollageLayout::Row, CollageAlignment::Center, 168, 80, {{0, 15, 100, 50}, {108, 0, 60, 80}}},
        {CollageLayout::Row, CollageAlignment::End, 168, 80, {{0, 30, 100, 50}, {108, 0, 60, 80}}},
        {CollageLayout::Row, CollageAlignment::Start, 168, 80, {{0, 0, 100, 50}, {108, 0, 60, 80}}},
        {CollageLayout::Column, CollageAlignment::Center, 100, 138, {{0, 0, 100, 50}, {20, 58, 60, 80}}},
        // Four columns for two images lay out as two.
        {CollageLayout::Grid, CollageAlignment::End, 168, 80, {{0, 30, 100, 50}, {108, 0, 60, 80}}},
    };
    for (const Case& c : cases) {
        CollageOptions options;
        options.layout = c.layout;
        options.alignment = c.alignment;
        options.gap = 8;
        options.columns = 4;
        const auto laid = lay_out_collage(two, options, kCollageLimits);
        ASSERT_TRUE(laid) << laid.error().message().en;
        EXPECT_EQ(laid->second.width, c.canvas_width);
        EXPECT_EQ(laid->second.height, c.canvas_height);
        EXPECT_EQ(placed(laid->first), c.items);
    }

    // Five images in three columns: two rows, columns and rows as wide and tall as their largest.
    const image::BgraImage i0 = sized(10, 5), i1 = sized(20, 6), i2 = sized(5, 7), i3 = sized(12, 9), i4 = sized(4, 3);
    // Filled row by row: 10, 20 and 5 wide above 12 and 4 wide. The columns become 12, 20 and 5
    // wide and start at x = 0, 14 and 36; the rows are 7 and 9 high and start at y = 0 and 9.
    const std::vector<const image::BgraImage*> five = {&i0, &i1, &i2, &i3, &i4};
    CollageOptions grid;
    grid.layout = CollageLayout::Grid;
    grid.columns = 3;
    grid.gap = 2;
    const auto laid = lay_out_collage(five, grid, kCollageLimits);
    ASSERT_TRUE(laid);
    EXPECT_EQ(laid->second.width, 12u + 2 + 20 + 2 + 5);
    EXPECT_EQ(laid->second.height, 7u + 2 + 9);
    // With the default alignment a smaller image sits at the top left of its cell.
    EXPECT_EQ(placed(laid->first),
              (std::vector<Placed>{{0, 0, 10, 5}, {14, 0, 20, 6}, {36, 0, 5, 7}, {0, 9, 12, 9}, {14, 9, 4, 3}}));
}

TEST(CollageLayout, SizingRoundsHalfUpAndRefusesCountsColumnsAndCanvas) {
    // 333 × 720 / 1000 is 239.76 and becomes 240; 1 × 720 / 1000 is 0.72 and becomes 1, not 0.
    EXPECT_EQ(*scale_collage_side(333, 720, 1000), 240u);
    EXPECT_EQ(*scale_collage_side(1, 720, 1000), 1u);
    EXPECT_EQ(message_of(scale_collage_side(1, 0, 1)), "Collage target size must be positive");

    const image::BgraImage a = sized(4, 4);
    CollageOptions grid;
    grid.layout = CollageLayout::Grid;
    // The column count is checked as given. 129 is refused even for one image, although a valid
    // count larger than the number of images is cut down to it.
    for (const std::uint32_t columns : {0U, 129U}) {
        grid.columns = columns;
        EXPECT_EQ(message_of(lay_out_collage(std::vector<const image::BgraImage*>{&a}, grid, kCollageLimits)),
                  "Grid columns must be positive and within the image item limit");
    }
    // An empty list is an error, not an empty canvas.
    EXPECT_EQ(message_of(lay_out_collage({}, {}, kCollageLimits)), "Invalid number of collage images");
    EXPECT_EQ(message_of(lay_out_collage(std::vector<const image::BgraImage*>(129, &a), {}, kCollageLimits)),
              "Invalid number of collage images");
    CollageOptions wide;
    wide.sizing = CollageSizing::Height;
    wide.target = 2;
    wide.gap = 69'990;  // two 4-pixel-wide items and this gap make a 70,000-pixel canvas
    const std::vector<const image::BgraImage*> pair = {&a, &a};
    EXPECT_EQ(message_of(compose_collage(pair, wide, false, kCollageLimits, 1, {})),
              "Image dimensions are invalid or exceed the processing limit");
}

TEST(CollageBlend, StraightSourceOverWeighsEveryTerm) {
    // Independent computation of source-over in real numbers, rounded as the integer form does.
    const auto expected = [](std::array<int, 4> d, std::array<int, 4> s) {
        const double a = s[3] / 255.0, da = d[3] / 255.0;
        // The result's alpha: the source covers its own share and the destination shows through
        // the rest.
        const double out_a = a + da * (1 - a);
        std::array<int, 4> out{};
        // Colours are stored without alpha applied, so each is weighted by its alpha and the sum
        // divided by the resulting alpha. Adding 0.5 before the cast rounds to nearest: for the
        // first case, 10 × 0.502 + 200 × 0.498 is about 104.6 and gives 105.
        for (std::size_t c = 0; c < 3; ++c) out[c] = static_cast<int>((s[c] * a + d[c] * da * (1 - a)) / out_a + 0.5);
        out[3] = static_cast<int>(out_a * 255 + 0.5);
        return out;
    };
    // An opaque destination, two translucent pixels, and an empty destination, where the source
    // must come through unchanged. Every source alpha is above zero, so the division above is
    // defined.
    const std::vector<std::pair<std::array<int, 4>, std::array<int, 4>>> cases = {
        {{200, 40, 90, 255}, {10, 220, 130, 128}},
        {{30, 60, 250, 100}, {180, 20, 70, 200}},
        {{0, 0, 0, 0}, {90, 140, 33, 77}},
    };
    for (const auto& [d, s] : cases) {
        std::uint8_t dst[4], src[4];
        for (std::size_t c = 0; c < 4; ++c) dst[c] = static_cast<std::uint8_t>(d[c]), src[c] = static_cast<std::uint8_t>(s[c]);
        blend_bgra_over(dst, src);
        const auto want = expected(d, s);
        // Allows a difference of one step between integer and floating-point rounding.
        for (std::size_t c = 0; c < 4; ++c) EXPECT_NEAR(dst[c], want[c], 1) << c;
    }
    std::uint8_t kept[4] = {1, 2, 3, 4};
    // A source with zero alpha must leave the destination exactly as it was, colour and alpha
    // alike, so no tolerance is given here.
    const std::uint8_t clear[4] = {9, 9, 9, 0};
    blend_bgra_over(kept, clear);
    EXPECT_EQ(std::vector<std::uint8_t>(kept, kept + 4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
}

TEST(CollageCompose, DrawsEachImageAtItsPlaceOverTheBackground) {
    const image::BgraImage a = sized(7, 3), b = sized(4, 6);
    CollageOptions options;
    options.gap = 2;
    options.background = 0xFF102030;  // B 0x30, G 0x20, R 0x10, opaque
    options.alignment = CollageAlignment::End;
    const auto result = compose_collage(std::vector<const image::BgraImage*>{&a, &b}, options, false,
                                        kCollageLimits, 42, {});
    ASSERT_TRUE(result) << result.error().message().en;
    // The generation passed in comes back with the image.
    EXPECT_EQ(result->generation, 42u);
    const image::BgraImage& out = result->image;
    // 7 + 2 + 4 wide and as tall as the taller image; end alignment moves the 3-high image down to
    // y = 3.
    ASSERT_EQ(out.width, 13u);
    ASSERT_EQ(out.height, 6u);
    const auto pixel = [](const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
        // Four bytes per pixel and no padding between rows. Widening y first keeps the product out
        // of 32-bit arithmetic.
        const std::uint8_t* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
        return std::vector<std::uint8_t>(p, p + 4);
    };
    const std::vector<std::uint8_t> background = {0x30, 0x20, 0x10, 0xFF};
    for (std::uint32_t y = 0; y < 6; ++y) {
        for (std::uint32_t x = 0; x < 13; ++x) {
            // The first image fills x 0 to 6 from y = 3, and the second fills x 9 to 12. The two
            // gap columns and the area above the first image must show the background.
            if (x < 7 && y >= 3) EXPECT_EQ(pixel(out, x, y), pixel(a, x, y - 3)) << x << "," << y;
            else if (x >= 9) EXPECT_EQ(pixel(out, x, y), pixel(b, x - 9, y)) << x << "," << y;
            else EXPECT_EQ(pixel(out, x, y), background) << x << "," << y;
        }
    }
    // A single image on a transparent background comes out as it went in.
    const auto alone = compose_collage(std::vector<const image::BgraImage*>{&b}, CollageOptions{.gap = 24}, true,
                                       kCollageLimits, 1, {});
    ASSERT_TRUE(alone);
    // The gap of 24 lies between images and adds no border around a single one.
    EXPECT_EQ(alone->image.pixels, b.pixels);
}

}  // namespace
}  // namespace brivanta::tools
