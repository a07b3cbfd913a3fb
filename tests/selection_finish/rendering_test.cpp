/*
 * Checks the rendering that turns a style and a BGRA image into the finished picture with rounded
 * corners, border and shadow. Sizes are checked first; then the output grows by the margin the
 * shadow or outside border needs, and the content is drawn over them. Expected pixels are worked
 * out by hand from distances to the content's edge, measured at pixel centres. Preview layers and
 * the coverage functions are checked against the same geometry.
 */
#include "selection_finish/rendering.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "selection_finish/rounded_shape.hpp"

namespace brivanta::selection_finish {
namespace {

using P = SelectionFinishPreset;

// Fills the image with one colour, lowest byte first, so the default gives the bytes 99 66 33 FF
// in the order B, G, R, A. The value in extra is a marker for checking that rendering passes the
// field on.
image::BgraImage opaque(std::uint32_t width, std::uint32_t height, std::uint32_t bgra = 0xFF336699) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.extra = 77;
    image.pixels.resize(std::uint64_t{width} * height * 4);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
        for (int c = 0; c < 4; ++c) image.pixels[i + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(bgra >> (8 * c));
    }
    return image;
}

// Reads without a bounds check, so x and y must lie inside the image. The widened y keeps the
// offset from wrapping at 32 bits.
std::array<std::uint8_t, 4> pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
    const auto* p = image.pixels.data() + (std::uint64_t{y} * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Gives the Chinese message, which does not depend on the interface language.
std::string error_of(const Result<image::BgraImage>& result) { return result ? "ok" : result.error().message().zh; }

TEST(SelectionFinishRendering, SizesAreCheckedBeforeAnyPixel) {
    auto style = get_selection_finish_preset(P::Round);
    EXPECT_EQ(error_of(apply_selection_finish(style, opaque(0, 10))), "选区外观图片为空或超过 256 MiB 输出上限");
    image::BgraImage huge;
    // One past the limit: 8192 × 8192 × 4 is exactly 256 MiB. The buffer is left empty, so the
    // size error also proves that the size is checked before the length.
    huge.width = 8193;
    huge.height = 8193;
    EXPECT_EQ(error_of(apply_selection_finish(style, huge)), "选区外观图片为空或超过 256 MiB 输出上限");
    auto short_buffer = opaque(4, 4);
    // Leaves 63 bytes where 4 × 4 × 4 = 64 are needed.
    short_buffer.pixels.pop_back();
    EXPECT_EQ(error_of(apply_selection_finish(style, short_buffer)), "选区外观输入的 BGRA 长度与尺寸不一致");
    image::BgraImage overflowing;
    // The byte count of this size does not fit in 64 bits, which has an error of its own; a
    // wrapped product could otherwise look small enough.
    overflowing.width = 0xFFFFFFFF;
    overflowing.height = 0xFFFFFFFF;
    EXPECT_EQ(error_of(apply_selection_finish(style, overflowing)), "选区外观图片尺寸溢出");
    auto card = get_selection_finish_preset(P::Card);
    // The margin of 16 on both sides takes the width past the largest 32-bit value.
    EXPECT_FALSE(plan_selection_finish_output(card, 0xFFFFFFF0, 1));
}

TEST(SelectionFinishRendering, RawKeepsTheBufferAndRoundCutsCorners) {
    auto raw = get_selection_finish_preset(P::Raw);
    auto input = opaque(100, 100);
    // Remembered before the move, to show that Raw hands back the same buffer and not a copy.
    const auto* buffer = input.pixels.data();
    auto same = apply_selection_finish(raw, std::move(input));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->pixels.data(), buffer);
    EXPECT_EQ(same->pixels, opaque(100, 100).pixels);

    auto round = get_selection_finish_preset(P::Round);
    auto rounded = apply_selection_finish(round, opaque(100, 100));
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->width, 100u);
    EXPECT_EQ(pixel(*rounded, 0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    EXPECT_EQ(pixel(*rounded, 99, 99), (std::array<std::uint8_t, 4>{0, 0, 0, 0}));
    // Along the curve the colour stays and only the alpha drops.
    const auto edge = pixel(*rounded, 8, 0);
    EXPECT_EQ(edge[0], 0x99);
    EXPECT_EQ(edge[1], 0x66);
    EXPECT_EQ(edge[2], 0x33);
    EXPECT_GT(edge[3], 0);
    EXPECT_LT(edge[3], 255);
    EXPECT_EQ(pixel(*rounded, 50, 50), (std::array<std::uint8_t, 4>{0x99, 0x66, 0x33, 0xFF}));
    // The middle of the top edge lies on the straight part, so it stays fully opaque although it
    // touches the border of the image.
    EXPECT_EQ(pixel(*rounded, 50, 0), (std::array<std::uint8_t, 4>{0x99, 0x66, 0x33, 0xFF}));
    EXPECT_EQ(rounded->extra, 77u);
}

TEST(SelectionFinishRendering, RoundOnOnePixelKeeps52Of64Samples) {
    auto round = get_selection_finish_preset(P::Round);
    auto one = apply_selection_finish(round, opaque(1, 1));
    ASSERT_TRUE(one);
    // The radius is limited to half a pixel. On an 8 × 8 grid three of the 16 samples in each
    // quadrant miss that circle, which leaves 52, and 52 / 64 × 255 = 207.2.
    EXPECT_EQ(pixel(*one, 0, 0)[3], 207);
    EXPECT_DOUBLE_EQ(rounded_corner_coverage({0.5, 1, 1}, 0.5, 0.5), 52.0 / 64.0);
}

TEST(SelectionFinishRendering, CardGoldenShadow) {
    auto card = get_selection_finish_preset(P::Card);
    auto framed = apply_selection_finish(card, opaque(100, 60));
    ASSERT_TRUE(framed);
    // The margin is 16 on each side: 100 + 32 and 60 + 32.
    EXPECT_EQ(framed->width, 132u);
    EXPECT_EQ(framed->height, 92u);
    EXPECT_EQ(framed->extra, 77u);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {131u, 0u}, {0u, 91u}, {131u, 91u}})
        EXPECT_EQ(pixel(*framed, x, y)[3], 0) << x << "," << y;
    // Left of the middle of the left edge: distance 0.5, t = 0.03125, alpha round(f × 255 × 0.42).
    EXPECT_EQ(pixel(*framed, 15, 46), (std::array<std::uint8_t, 4>{0, 0, 0, 103}));
    // The same distance on the other three sides.
    EXPECT_EQ(pixel(*framed, 116, 46)[3], 103);
    EXPECT_EQ(pixel(*framed, 66, 15)[3], 103);
    EXPECT_EQ(pixel(*framed, 66, 76)[3], 103);
    // Independently: the falloff at distance 8.5, t = 8.5 / 16.
    const double t = 8.5 / 16;
    // The opacity is widened from float so that the product starts from the same value as a float
    // field would. The result is 23.
    const double expected = std::round((1 + 2 * t) * std::pow(1 - t, 3) * 255 * static_cast<double>(0.42f));
    EXPECT_EQ(pixel(*framed, 7, 46)[3], expected);
    EXPECT_EQ(pixel(*framed, 16 + 50, 16 + 30), (std::array<std::uint8_t, 4>{0x99, 0x66, 0x33, 0xFF}));
}

TEST(SelectionFinishRendering, CornerPixelsCompositeOverTheShadowByTheIntegerRule) {
    std::uint8_t destination[4] = {0, 0, 0, 92};
    const std::uint8_t source[4] = {200, 100, 50, 128};
    composite_straight_over(destination, source);
    // The weights are 128 × 255 = 32640 for the source and 92 × 127 = 11684 for what lies below.
    // Their sum 44324 divides the colour, with its half, 22162, added for rounding; 44324 / 255
    // also gives the alpha of 174.
    EXPECT_EQ(destination[3], 174);
    // B: (200 × 32640 + 0 × 11684 + 22162) / 44324.
    EXPECT_EQ(destination[0], (200u * 32640u + 22162u) / 44324u);
}

TEST(SelectionFinishRendering, StrokeDrawsAnOutsideBorder) {
    auto stroke = get_selection_finish_preset(P::Stroke);
    auto framed = apply_selection_finish(stroke, opaque(100, 60));
    ASSERT_TRUE(framed);
    // An outside border of 3 adds 6 to both sizes, so the content begins at column 3.
    EXPECT_EQ(framed->width, 106u);
    EXPECT_EQ(framed->height, 66u);
    EXPECT_EQ(pixel(*framed, 0, 33), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*framed, 2, 33), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(*framed, 3, 33), (std::array<std::uint8_t, 4>{0x99, 0x66, 0x33, 0xFF}));
    EXPECT_EQ(pixel(*framed, 105, 33), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    // The outer corner is round: the output corner stays transparent, no shadow anywhere.
    EXPECT_EQ(pixel(*framed, 0, 0)[3], 0);
    for (std::size_t i = 0; i < framed->pixels.size(); i += 4) {
        const auto* p = framed->pixels.data() + i;
        // A shadow would leave black pixels with some alpha, so each pixel must be fully
        // transparent or have some colour.
        EXPECT_TRUE(p[3] == 0 || p[0] != 0 || p[1] != 0 || p[2] != 0) << i / 4;
    }
}

TEST(SelectionFinishRendering, AThickInsideBorderPaintsTheWholeImage) {
    auto style = get_selection_finish_preset(P::Raw);
    style.border = 1;
    style.border_inside = 1;
    // No pixel centre of a 10 × 10 image is more than 4.5 from an edge, so a band of 8 reaches
    // them all. An inside border adds no margin.
    style.border_thickness = 8;
    style.border_color = 0xFF00FF00;
    auto framed = apply_selection_finish(style, opaque(10, 10));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->width, 10u);
    for (std::uint32_t y = 0; y < 10; ++y)
        for (std::uint32_t x = 0; x < 10; ++x) EXPECT_EQ(pixel(*framed, x, y), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
}

TEST(SelectionFinishRendering, TransparentColoursAddNothing) {
    auto style = get_selection_finish_preset(P::Window);
    style.corner = 0;
    // Shadow and border stay switched on, but with zero alpha they neither paint nor widen the
    // output. The corner is switched off above because it would cut the content by itself.
    style.shadow_color = 0x00000000;
    style.border_color = 0x00FFFFFF;
    auto framed = apply_selection_finish(style, opaque(20, 10));
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->width, 20u);
    EXPECT_EQ(framed->pixels, opaque(20, 10).pixels);
}

TEST(SelectionFinishRendering, PreviewLayersMatchTheAppliedShadow) {
    auto card = get_selection_finish_preset(P::Card);
    auto framed = apply_selection_finish(card, opaque(100, 60));
    ASSERT_TRUE(framed);
    const Region corner{0, 0, 40, 30};
    auto layer = render_selection_finish_shadow_layer(card, 100, 60, corner);
    ASSERT_TRUE(layer);
    // Rows above 16 are pure margin. Further down the finished image also holds the content, which
    // a shadow layer lacks.
    for (std::uint32_t y = 0; y < 16; ++y) {
        for (std::uint32_t x = 0; x < 40; ++x) EXPECT_EQ(pixel(*layer, x, y), pixel(*framed, x, y)) << x << "," << y;
    }
    // The output is 132 wide and 100 + 33 reaches one past it; the last call below ends exactly at
    // 132 and 92 and is accepted.
    EXPECT_EQ(error_of(render_selection_finish_layer(card, 100, 60, {100, 0, 33, 10}, true, true)),
              "选区外观预览区域为空或超出输出范围");
    EXPECT_EQ(error_of(render_selection_finish_layer(card, 100, 60, {0, 0, 0, 10}, true, true)),
              "选区外观预览区域为空或超出输出范围");
    EXPECT_TRUE(render_selection_finish_layer(card, 100, 60, {100, 0, 32, 92}, true, true));
}

TEST(SelectionFinishRendering, BandCoverageOfStraightEdges) {
    const RoundedContentShape square{0, 10, 10};
    // The pixel centred at -0.5 spans -1 to 0, just outside the left edge. A band of 1 covers it
    // fully, and one of 0.5 covers half.
    EXPECT_DOUBLE_EQ(rounded_band_coverage(square, -0.5, 5, false, 1, 1, 1), 1.0);
    EXPECT_DOUBLE_EQ(rounded_band_coverage(square, -0.5, 5, false, 0.5, 1, 1), 0.5);
    // The same band on the other side of the edge: a point inside the content gets nothing from an
    // outside band but is covered by an inside one.
    EXPECT_DOUBLE_EQ(rounded_band_coverage(square, 0.5, 5, false, 1, 1, 1), 0.0);
    EXPECT_DOUBLE_EQ(rounded_band_coverage(square, 0.5, 5, true, 1, 1, 1), 1.0);
    EXPECT_DOUBLE_EQ(rounded_band_coverage(square, 5, 5, true, 5, 1, 1), 1.0);
    // A coordinate that is not a number yields no coverage, so no NaN can reach the pixel values.
    EXPECT_DOUBLE_EQ(rounded_band_coverage(square, NAN, 5, true, 5, 1, 1), 0.0);
}

}  // namespace
}  // namespace brivanta::selection_finish
