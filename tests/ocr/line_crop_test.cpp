/*
 * Checks the step that turns a four-cornered text region into an upright line crop, and the pixel
 * reads that go with it. A crop carries its size and a projective map from the unit square, u
 * along the reading direction and v across it, to image points; the tests compare mapped corners
 * with the corners put in. Setting the flipped mark on a finished crop turns the same map by half
 * a turn, and quads cut from it later follow. The remaining tests cover the input width for
 * recognition, clamped sampling, and transparent pixels laid over white.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "ocr/ppocr/line_crop.hpp"

namespace brivanta::ocr::ppocr {
namespace {

TEST(LineCrop, AxisAlignedQuadMapsLinearly) {
    auto crop = build_line_crop({OcrPoint{10, 20}, {110, 20}, {110, 50}, {10, 50}});
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width, 100u);
    EXPECT_EQ(crop->height, 30u);
    // For a rectangle g and h are 0, so there is no perspective and the map is x = 100u + 10, y =
    // 30v + 20. With the flip, (0, 0) reads as (1, 1) and gives (110, 50).
    EXPECT_DOUBLE_EQ(crop->a, 100);
    EXPECT_DOUBLE_EQ(crop->b, 0);
    EXPECT_DOUBLE_EQ(crop->c, 10);
    EXPECT_DOUBLE_EQ(crop->e, 30);
    EXPECT_DOUBLE_EQ(crop->f, 20);
    EXPECT_DOUBLE_EQ(crop->g, 0);
    EXPECT_DOUBLE_EQ(crop->h, 0);
    crop->flipped = true;
    const OcrPoint start = crop->map(0, 0);
    EXPECT_FLOAT_EQ(start.x, 110);
    EXPECT_FLOAT_EQ(start.y, 50);
}

// Where the diagonals p0–p2 and p1–p3 cross: a projective map keeps lines, so the square's centre
// must land there whatever the coefficients are.
OcrPoint diagonal_crossing(const Quad& q) {
    const double rx = q[2].x - q[0].x, ry = q[2].y - q[0].y;
    const double sx = q[3].x - q[1].x, sy = q[3].y - q[1].y;
    // Solves p0 + t·r = p1 + k·s for t with two cross products. For a square of side 10 that is
    // (10·10 − 0·(−10)) / (10·10 − 10·(−10)) = 100 / 200 = 0.5, the centre. Parallel diagonals
    // would make the divisor 0, so the quad must have crossing ones.
    const double t = ((q[1].x - q[0].x) * sy - (q[1].y - q[0].y) * sx) / (rx * sy - ry * sx);
    return {static_cast<float>(q[0].x + t * rx), static_cast<float>(q[0].y + t * ry)};
}

TEST(LineCrop, GeneralQuadMapsCornersAndCentreProjectively) {
    // No two sides parallel, so a swapped axis, a sign error or an affine shortcut shows.
    const Quad quad{OcrPoint{12, 7}, {140, 19}, {131, 61}, {5, 44}};
    const auto crop = build_line_crop(quad);
    ASSERT_TRUE(crop);
    const auto length = [](OcrPoint p, OcrPoint q) { return std::hypot(p.x - q.x, p.y - q.y); };
    // The longer of two opposite sides sets the size: 128.56 and 127.14 give a width of 129, 37.66
    // and 42.95 a height of 43.
    EXPECT_EQ(crop->width, std::llround(std::max(length(quad[0], quad[1]), length(quad[3], quad[2]))));
    EXPECT_EQ(crop->height, std::llround(std::max(length(quad[0], quad[3]), length(quad[1], quad[2]))));

    const std::pair<double, double> corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        const OcrPoint p = crop->map(corners[i].first, corners[i].second);
        EXPECT_NEAR(p.x, quad[i].x, 1e-3) << i;
        EXPECT_NEAR(p.y, quad[i].y, 1e-3) << i;
    }
    const OcrPoint centre = crop->map(0.5, 0.5);
    const OcrPoint crossing = diagonal_crossing(quad);
    EXPECT_NEAR(centre.x, crossing.x, 1e-3);
    EXPECT_NEAR(centre.y, crossing.y, 1e-3);

    // Upside down, (u, v) reads from the opposite corner.
    auto turned = *crop;
    turned.flipped = true;
    EXPECT_NEAR(turned.map(0, 0).x, quad[2].x, 1e-3);
    EXPECT_NEAR(turned.map(0, 0).y, quad[2].y, 1e-3);
    EXPECT_NEAR(turned.map(1, 0).x, quad[3].x, 1e-3);
    EXPECT_NEAR(turned.map(1, 0).y, quad[3].y, 1e-3);
}

TEST(LineCrop, TallRegionsReadDownTheirLongSide) {
    // A region 20 wide and 30 high counts as vertical text: width and height change places, and u
    // = 0, v = 0 moves to the top-right corner (20, 0), from where reading goes down.
    auto crop = build_line_crop({OcrPoint{0, 0}, {20, 0}, {20, 30}, {0, 30}});
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->width, 30u);
    EXPECT_EQ(crop->height, 20u);
    const OcrPoint origin = crop->map(0, 0);
    EXPECT_FLOAT_EQ(origin.x, 20);
    EXPECT_FLOAT_EQ(origin.y, 0);

    // A leaning tall quad: the line runs from the old top-right down to the old bottom-right, so
    // its corners in reading order are the old ones turned by one.
    const Quad tall{OcrPoint{3, 2}, {21, 5}, {19, 44}, {1, 40}};
    const auto leaning = build_line_crop(tall);
    ASSERT_TRUE(leaning);
    EXPECT_GT(leaning->width, leaning->height);
    const std::pair<double, double> corners[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (std::size_t i = 0; i < 4; ++i) {
        const OcrPoint p = leaning->map(corners[i].first, corners[i].second);
        EXPECT_NEAR(p.x, tall[(i + 1) % 4].x, 1e-3) << i;
        EXPECT_NEAR(p.y, tall[(i + 1) % 4].y, 1e-3) << i;
    }
}

TEST(LineCrop, RefusesDegenerateAndCrossedQuads) {
    struct Case {
        const char* name;
        Quad quad;
    };
    // The bow tie lists its corners so that side p0–p1 crosses side p2–p3 at (5, 5). All three
    // cases share one error.
    const Case cases[] = {
        {"two equal corners", {OcrPoint{0, 0}, {0, 0}, {10, 10}, {0, 10}}},
        {"bow tie", {OcrPoint{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
        {"not finite", {OcrPoint{0, 0}, {NAN, 0}, {10, 10}, {0, 10}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto crop = build_line_crop(c.quad);
        ASSERT_FALSE(crop);
        EXPECT_EQ(crop.error().message().zh, "OCR 检测框退化或自交");
    }
}

TEST(LineCrop, RecognitionWidthRule) {
    struct Case {
        std::uint64_t width, height;
        std::uint64_t want_width, want_padded;
    };
    // The width is scaled to height 48 and then padded to a multiple of 4: 1 × 10 gives 4.8, so 5
    // padded to 8; 101 × 48 stays 101 padded to 104, while 100 needs no padding.
    for (const Case& c : {Case{3, 1, 144, 144}, Case{1, 10, 5, 8}, Case{100, 48, 100, 100},
                          Case{101, 48, 101, 104}}) {
        SCOPED_TRACE(c.width);
        const auto width = recognition_input_width(c.width, c.height, 48);
        ASSERT_TRUE(width);
        EXPECT_EQ(width->width, c.want_width);
        EXPECT_EQ(width->padded, c.want_padded);
    }
    const auto too_long = recognition_input_width(1000, 2, 48);
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().message().zh, "OCR 单行过长，请缩小识别范围");
}

TEST(LineCrop, BilinearSamplingClampsAndBlends) {
    OcrRgbImage image{2, 8, std::vector<float>(2 * 8 * 3, 0.0f)};
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t x = 0; x < 2; ++x)
            image.pixels[(y * 2 + x) * 3] = static_cast<float>(y * 10);
    }
    // Red holds ten times the row number, so 5.5 lies halfway between rows 5 and 6 and gives 55.
    // Points outside are pulled to the nearest edge, row 100 to row 7 here.
    EXPECT_FLOAT_EQ(sample_bilinear(image, -3, 5.5f).r, 55);
    EXPECT_FLOAT_EQ(sample_bilinear(image, 9, 100).r, 70);
}

TEST(LineCrop, ReadsWorkingImageOverWhite) {
    const std::uint8_t bgra[] = {0, 0, 0, 0, 0, 0, 0, 255, 10, 20, 30, 128};
    // The float vector stays empty and the bytes, in B, G, R, A order, are blended when read. The
    // third pixel's red is 30 · 128/255 + 127, about 142.06.
    const OcrRgbImage image{3, 1, {}, bgra};
    EXPECT_TRUE(image.is_whole());
    EXPECT_FLOAT_EQ(image.at(0, 0).r, 255);
    EXPECT_FLOAT_EQ(image.at(1, 0).g, 0);
    const float white = 255 * (127 / 255.0f);
    EXPECT_NEAR(image.at(2, 0).r, 30 * 128 / 255.0f + white, 1e-3);
    EXPECT_NEAR(image.at(2, 0).g, 20 * 128 / 255.0f + white, 1e-3);
    EXPECT_NEAR(image.at(2, 0).b, 10 * 128 / 255.0f + white, 1e-3);
}

TEST(LineCrop, WorkingImageReadsEveryPixelInItsPlace) {
    // 7 columns by 45 rows of distinct bytes: a swapped axis or channel reads another pixel.
    const std::uint32_t width = 7, height = 45;
    std::vector<std::uint8_t> bgra(std::size_t{width} * height * 4);
    for (std::size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = static_cast<std::uint8_t>(i * 37 + i / 5);
    const OcrRgbImage image{width, height, {}, bgra.data()};
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = bgra.data() + (std::size_t{y} * width + x) * 4;
            const float alpha = p[3] / 255.0f;
            const float white = 255.0f * (1.0f - alpha);
            const Rgb rgb = image.at(x, y);
            // The comparison is exact, so at() must round as this expression does; the same
            // formula with its steps reordered could differ in the last bit.
            EXPECT_EQ(rgb.r, p[2] * alpha + white) << x << ", " << y;
            EXPECT_EQ(rgb.g, p[1] * alpha + white) << x << ", " << y;
            EXPECT_EQ(rgb.b, p[0] * alpha + white) << x << ", " << y;
        }
    }
}

TEST(LineCrop, SubQuadsFollowTheReadingDirection) {
    auto crop = build_line_crop({OcrPoint{0, 0}, {100, 0}, {100, 20}, {0, 20}});
    ASSERT_TRUE(crop);
    const auto left_half = line_sub_quad(*crop, 0, 0.5);
    ASSERT_TRUE(left_half);
    EXPECT_FLOAT_EQ((*left_half)[1].x, 50);
    crop->flipped = true;
    const auto turned = line_sub_quad(*crop, 0, 0.5);
    ASSERT_TRUE(turned);
    EXPECT_FLOAT_EQ((*turned)[0].x, 100); // reading starts at the right for an upside-down line
    EXPECT_FLOAT_EQ((*turned)[0].y, 20);
    // An empty range and a start below 0 are both refused.
    EXPECT_FALSE(line_sub_quad(*crop, 0.5, 0.5));
    EXPECT_FALSE(line_sub_quad(*crop, -0.1, 0.5));
}

} // namespace
} // namespace brivanta::ocr::ppocr
