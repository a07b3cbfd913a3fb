/*
 * Checks how build_thumbnail shrinks an image: the size it picks, the input it refuses and the
 * values of its pixels. Colours are averaged with their alpha as weight, so the tests go from the
 * premultiplied reading of one pixel, through blocks of clear and coloured pixels, to a full
 * comparison with an average computed here in floating point.
 */
#include "viewer/thumbnail.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace brivanta::viewer {
namespace {

// Builds width × height pixels of one colour, four bytes each in the order blue, green, red,
// alpha, with no padding between rows.
image::BgraImage filled(std::uint32_t width, std::uint32_t height, std::array<std::uint8_t, 4> bgra) {
    image::BgraImage out{{}, 0, width, height};
    for (std::uint64_t i = 0; i < static_cast<std::uint64_t>(width) * height; ++i) out.pixels.insert(out.pixels.end(), bgra.begin(), bgra.end());
    return out;
}

TEST(Thumbnail, SmallImagesKeepTheirSizeAndLargerOnesFitTheSquare) {
    struct Case {
        std::uint32_t width, height, want_width, want_height;
    };
    // The longer side becomes 256 and the other is scaled and rounded down, but not below 1: 300 ×
    // 256 / 520 is 147.69, giving 147, and 10 × 256 / 4000 is 0.64, giving 1.
    const Case cases[] = {{100, 40, 100, 40}, {256, 256, 256, 256}, {4000, 10, 256, 1}, {10, 4000, 1, 256}, {520, 300, 256, 147}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " × " << c.height);
        auto thumbnail = build_thumbnail(filled(c.width, c.height, {10, 20, 30, 255}));
        ASSERT_TRUE(thumbnail);
        EXPECT_EQ((*thumbnail)->width, c.want_width);
        EXPECT_EQ((*thumbnail)->height, c.want_height);
        EXPECT_TRUE((*thumbnail)->has_consistent_size());
    }
}

TEST(Thumbnail, RefusesPixelsThatDoNotMatchTheirSize) {
    image::BgraImage short_row = filled(3, 2, {1, 2, 3, 4});
    // Leaves 23 bytes where 3 × 2 pixels need 24, so a reader that trusted the stated size would
    // run past the end.
    short_row.pixels.pop_back();
    for (const auto& bad : {image::BgraImage{{}, 0, 0, 5}, image::BgraImage{{}, 0, 5, 0}, short_row}) {
        auto thumbnail = build_thumbnail(bad);
        ASSERT_FALSE(thumbnail);
        EXPECT_EQ(thumbnail.error().message().en, "Invalid thumbnail pixels");
    }
}

TEST(Thumbnail, PremultiplyingScalesEachChannelByTheAlphaInSixteenBitRange) {
    const image::BgraImage pixel{{200, 100, 3, 128}, 0, 1, 1};
    // Multiplying by 257 spreads 0..255 over 0..65535, as 255 × 257 is 65535; 128 becomes 32896.
    // Adding 127 before dividing by 255 rounds to the nearest: 200 gives 6,579,327 / 255, which is
    // 25801.
    const std::uint32_t a16 = 128 * 257;
    const std::array<std::uint32_t, 4> want{(200 * a16 + 127) / 255, (100 * a16 + 127) / 255, (3 * a16 + 127) / 255, a16};
    EXPECT_EQ(read_premultiplied_pixel(pixel, 0, 0), want);
}

// Transparent pixels lend no colour: a blue pixel among three clear ones stays pure blue.
TEST(Thumbnail, ClearPixelsLendNoColourToTheAverage) {
    image::BgraImage blocks = filled(512, 512, {0, 0, 0, 0});
    for (std::uint32_t y = 0; y < 512; y += 2)
        for (std::uint32_t x = 0; x < 512; x += 2) {
            std::uint8_t* p = blocks.pixels.data() + (static_cast<std::size_t>(y) * 512 + x) * 4;
            p[0] = 255, p[3] = 128;
        }
    auto thumbnail = build_thumbnail(blocks);
    ASSERT_TRUE(thumbnail);
    ASSERT_EQ((*thumbnail)->width, 256u);
    for (std::size_t i = 0; i < (*thumbnail)->pixels.size(); i += 4) {
        ASSERT_EQ((*thumbnail)->pixels[i], 255) << i;
        ASSERT_EQ((*thumbnail)->pixels[i + 1], 0) << i;
        ASSERT_EQ((*thumbnail)->pixels[i + 2], 0) << i;
        // Halving 512 to 256 puts one 2 × 2 block under each output pixel, so the alpha is 128 / 4
        // = 32. An average without weights would have made the blue about 64.
        ASSERT_EQ((*thumbnail)->pixels[i + 3], 32) << i;
    }
    // With an alpha sum of zero there is nothing to divide by; the result must be zero in the
    // colour bytes too, not the 90, 80, 70 of the source.
    auto clear = build_thumbnail(filled(600, 300, {90, 80, 70, 0}));
    ASSERT_TRUE(clear);
    EXPECT_TRUE(std::ranges::all_of((*clear)->pixels, [](std::uint8_t b) { return b == 0; }));
}

// Every output pixel against a straight area average worked out on real-valued intervals: each
// source pixel weighs by the length of its overlap with the output pixel on each axis, colours
// weigh by their alpha, and the result is divided by the alpha again.
TEST(Thumbnail, EachPixelIsTheCoveredAreaAverageWithAlphaWeighting) {
    const std::uint32_t w = 520, h = 300;
    image::BgraImage source{{}, 0, w, h};
    // The alpha is 128 or lies in 60..255, so it is never 0 and the division by the alpha sum
    // below is always defined.
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x)
            source.pixels.insert(source.pixels.end(),
                                 {static_cast<std::uint8_t>(x * 7 % 256), static_cast<std::uint8_t>(y * 13 % 256),
                                  static_cast<std::uint8_t>((x + 2 * y) * 5 % 256),
                                  static_cast<std::uint8_t>((x + y) % 3 == 0 ? 128 : 60 + (x * 3 + y * 11) % 196)});
    auto built = build_thumbnail(source);
    ASSERT_TRUE(built);
    const image::BgraImage& t = **built;
    ASSERT_EQ(t.width, 256u);
    ASSERT_EQ(t.height, 147u);
    const double sx = static_cast<double>(w) / t.width, sy = static_cast<double>(h) / t.height;
    // Length of the part of [lo, hi) that lies in the source pixel [pixel, pixel + 1). With sx =
    // 2.03125 the second output column spans 2.03125 to 4.0625 and takes 0.96875 of pixel 2, the
    // whole of pixel 3 and 0.0625 of pixel 4.
    const auto share = [](double lo, double hi, std::uint32_t pixel) {
        return std::max(0.0, std::min(hi, pixel + 1.0) - std::max(lo, static_cast<double>(pixel)));
    };
    int worst = 0;
    for (std::uint32_t oy = 0; oy < t.height; ++oy)
        for (std::uint32_t ox = 0; ox < t.width; ++ox) {
            const double x0 = ox * sx, x1 = (ox + 1) * sx, y0 = oy * sy, y1 = (oy + 1) * sy;
            double colour[3] = {0, 0, 0}, alpha = 0;
            // The far edge is rounded up to take in a partly covered pixel; the minimum keeps the
            // loop inside the image should the product land slightly above h.
            for (auto y = static_cast<std::uint32_t>(y0); y < std::min<double>(h, std::ceil(y1)); ++y)
                for (auto x = static_cast<std::uint32_t>(x0); x < std::min<double>(w, std::ceil(x1)); ++x) {
                    const double weight = share(x0, x1, x) * share(y0, y1, y);
                    const std::uint8_t* p = source.pixels.data() + (static_cast<std::size_t>(y) * w + x) * 4;
                    for (int c = 0; c < 3; ++c) colour[c] += weight * p[c] * p[3];
                    alpha += weight * p[3];
                }
            const std::uint8_t* got = t.pixels.data() + (static_cast<std::size_t>(oy) * t.width + ox) * 4;
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(got[c] - static_cast<int>(std::lround(colour[c] / alpha))));
            // The alpha is divided by the whole area sx × sy, the colours by the alpha sum, so
            // clear pixels lower the alpha without darkening the colour.
            worst = std::max(worst, std::abs(got[3] - static_cast<int>(std::lround(alpha / (sx * sy)))));
        }
    // One step of difference per channel is allowed between the rounding here and that of the
    // tested code.
    EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace brivanta::viewer
