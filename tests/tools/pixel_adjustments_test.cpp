/*
 * Checks the two in-place pixel adjustments, contrast with saturation and sharpening, on small
 * BGRA images. Expected bytes come from worked tables for the first and from a plain whole-image
 * computation for the second, which the real sharpening must match byte for byte. Both adjustments
 * return a result that is either success or an error, and the cancel tests require that a refused
 * call leaves the pixels as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "core/cancel_token.hpp"
#include "support/pattern_image.hpp"
#include "tools/contrast_saturation.hpp"
#include "tools/sharpen.hpp"

namespace brivanta::tools {
namespace {

// Builds an image one pixel high from B, G, R, A quadruples, appended in the order given; the
// width is their count.
image::BgraImage one_row(std::initializer_list<std::array<std::uint8_t, 4>> pixels) {
    image::BgraImage image;
    image.width = static_cast<std::uint32_t>(pixels.size());
    image.height = 1;
    for (const auto& p : pixels) image.pixels.insert(image.pixels.end(), p.begin(), p.end());
    return image;
}

TEST(ContrastSaturation, TableFollowsTheContrastCurve) {
    // The rows fit a line through 127.5 with slope ((100 + contrast) / 100)², clamped to 0–255
    // with the fraction dropped. At contrast 50 the slope is 2.25, so 100 gives 127.5 − 27.5 ×
    // 2.25 = 65.6, stored as 65. At −100 the slope is 0 and everything lands on 127.
    const std::vector<std::tuple<std::int16_t, std::size_t, int>> cases = {
        {50, 0, 0},    {50, 64, 0},    {50, 100, 65}, {50, 127, 126}, {50, 128, 128},
        {50, 200, 255}, {50, 255, 255}, {-50, 0, 95}, {-50, 128, 127}, {-50, 255, 159},
        {-100, 0, 127}, {-100, 255, 127}, {0, 37, 37}};
    for (const auto& [contrast, in, out] : cases) {
        EXPECT_EQ(contrast_table(contrast)[in], out) << contrast << " at " << in;
    }
}

TEST(ContrastSaturation, SaturationMovesChannelsAroundTheMappedLuma) {
    // (R, G, B) = (200, 100, 50) has the luma 117; stored as B, G, R, A.
    const std::vector<std::tuple<std::int16_t, std::int16_t, std::array<std::uint8_t, 3>>> cases = {
        {0, 100, {0, 83, 255}},
        {0, 50, {17, 92, 242}},
        {0, -100, {117, 117, 117}},
        // Contrast first: 50 → 0, 100 → 65, 200 → 255 at contrast 50, luma of (255, 65, 0) is 100.
        {50, -50, {50, 83, 178}},
    };
    // Each channel moves away from the luma by the factor 1 + saturation / 100. At 50, red is 117
    // + 83 × 1.5 = 241.5, expected as 242, and green 117 − 17 × 1.5 = 91.5, expected as 92. At
    // 100, red would reach 283 and blue −17, so they clamp to 255 and 0.
    for (const auto& [contrast, saturation, bgr] : cases) {
        // Both pixels have the same colour and differ in alpha alone, which ties any difference in
        // treatment to the alpha.
        image::BgraImage image = one_row({{50, 100, 200, 255}, {50, 100, 200, 0}});
        ASSERT_TRUE(apply_contrast_saturation(image, contrast, saturation, kToolWindowLimits, {}));
        EXPECT_EQ(image.pixels[0], bgr[0]) << contrast << "/" << saturation;
        EXPECT_EQ(image.pixels[1], bgr[1]) << contrast << "/" << saturation;
        EXPECT_EQ(image.pixels[2], bgr[2]) << contrast << "/" << saturation;
        EXPECT_EQ(image.pixels[3], 255);
        // A transparent pixel keeps its colour bytes whatever they are.
        EXPECT_EQ(std::vector<std::uint8_t>(image.pixels.begin() + 4, image.pixels.end()),
                  (std::vector<std::uint8_t>{50, 100, 200, 0}));
    }
}

TEST(ContrastSaturation, RefusesValuesLimitsAndCancel) {
    image::BgraImage image = one_row({{1, 2, 3, 255}});
    EXPECT_EQ(apply_contrast_saturation(image, 101, 0, kToolWindowLimits, {}).error().message().en,
              "Contrast and saturation must be -100–100");
    EXPECT_EQ(check_adjustment_values(0, -101).error().message().en,
              "Contrast and saturation must be -100–100");
    // Contrast and saturation are both 0 here, so the refusal comes from the limits and not from
    // the values.
    ProcessingLimits no_items = kToolWindowLimits;
    no_items.item_limit = 0;
    EXPECT_EQ(apply_contrast_saturation(image, 0, 0, no_items, {}).error().message().en,
              "The image processing item limit is zero");
    core::CancelSource cancel;
    ASSERT_TRUE(cancel.cancel());
    EXPECT_EQ(apply_contrast_saturation(image, 10, 0, kToolWindowLimits, cancel).error().kind(),
              core::ErrorKind::cancelled);
    // None of the refused calls above may have touched the single pixel.
    EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{1, 2, 3, 255}));
}

// The unsharp mask computed over the whole image at once, as the definition reads.
image::BgraImage reference_sharpen(const image::BgraImage& source, float amount, int threshold) {
    using Plane = std::vector<std::array<float, 4>>;
    // Signed, because the blur asks for x − 2 and y − 2, which fall below zero at the border;
    // unsigned values would wrap instead of clamping to 0.
    const long long w = source.width, h = source.height;
    // Coordinates outside the image use the nearest edge pixel.
    const auto index = [&](long long x, long long y) {
        return static_cast<std::size_t>(std::clamp(y, 0LL, h - 1) * w + std::clamp(x, 0LL, w - 1));
    };
    std::array<float, 5> taps{};
    float sum = 0;
    for (std::size_t i = 0; i < 5; ++i) {
        // A Gaussian of five taps with sigma 1.1, centred on i = 2. After the division by the sum
        // the weights are about 0.071, 0.244, 0.370, 0.244 and 0.071.
        const float t = (static_cast<float>(i) - 2.0F) / 1.1F;
        taps[i] = std::exp(-0.5F * t * t);
        sum += taps[i];
    }
    // Weights that add up to 1 keep a flat area at its own brightness.
    for (float& t : taps) t /= sum;
    Plane plane(source.pixels.size() / 4), across(plane.size()), blurred(plane.size());
    for (std::size_t i = 0; i < plane.size(); ++i) {
        const std::uint8_t* p = &source.pixels[i * 4];
        const float a = p[3] / 255.0F;
        // Colour is multiplied by alpha before the blur, so faint pixels weigh less in their
        // neighbours' average. The plane holds R, G, B, A, the reverse colour order of the bytes.
        plane[i] = {p[2] / 255.0F * a, p[1] / 255.0F * a, p[0] / 255.0F * a, a};
    }
    const auto blur = [&](const Plane& in, Plane& out, long long dx, long long dy) {
        for (long long y = 0; y < h; ++y)
            for (long long x = 0; x < w; ++x)
                for (std::size_t c = 0; c < 4; ++c) {
                    float s = 0;
                    for (std::size_t i = 0; i < 5; ++i) {
                        const long long o = static_cast<long long>(i) - 2;
                        s += in[index(x + o * dx, y + o * dy)][c] * taps[i];
                    }
                    out[index(x, y)][c] = s;
                }
    };
    // The two-dimensional blur is done as a horizontal and then a vertical pass. Each pass needs
    // its own output plane, since writing in place would feed blurred values to later neighbours.
    blur(plane, across, 1, 0);
    blur(across, blurred, 0, 1);
    image::BgraImage out = source;
    for (std::size_t i = 0; i < plane.size(); ++i) {
        std::uint8_t* p = &out.pixels[i * 4];
        // A pixel with alpha 0 keeps its bytes. For the rest, their own alpha is part of b[3], so
        // the division below never meets zero.
        if (p[3] == 0) continue;
        const auto& b = blurred[i];
        const float rgb[3] = {b[2], b[1], b[0]};  // B, G, R order of the bytes
        for (std::size_t c = 0; c < 3; ++c) {
            const float x = p[c];
            // Dividing by the blurred alpha undoes the premultiplication. With x = 100, a blurred
            // value of 80 and amount 150, the byte becomes 100 + 20 × 1.5 = 130.
            const float diff = x - 255.0F * std::clamp(rgb[c] / b[3], 0.0F, 1.0F);
            // The comparison is strict, and a difference cannot exceed 255, so threshold 255
            // changes nothing.
            if (std::fabs(diff) > static_cast<float>(threshold))
                p[c] = static_cast<std::uint8_t>(std::clamp(std::round(x + diff * amount / 100.0F), 0.0F, 255.0F));
        }
    }
    return out;
}

TEST(Sharpen, TiledResultEqualsTheWholeImageMask) {
    image::BgraImage image = testing::asymmetric_pattern(600, 300);
    // Partly transparent pixels make the premultiplied blur matter, and a transparent one must
    // stay as it was.
    for (std::size_t i = 3; i < image.pixels.size(); i += 4 * 7) image.pixels[i] = static_cast<std::uint8_t>(i % 256);
    // The loop above writes odd values alone, since i starts at 3 and grows by 28, so it never
    // yields alpha 0. Pixel (50, 50) is made transparent by hand.
    image.pixels[(std::size_t{50} * 600 + 50) * 4 + 3] = 0;
    for (const auto& [amount, threshold] : std::vector<std::pair<std::uint16_t, std::uint8_t>>{{150, 0}, {60, 12}}) {
        const image::BgraImage expected = reference_sharpen(image, amount, threshold);
        image::BgraImage actual = image;
        ASSERT_TRUE(sharpen_bgra_image(actual, amount, threshold, kToolWindowLimits, {}));
        EXPECT_EQ(actual.pixels, expected.pixels) << amount << "/" << int(threshold);
        // Without this, a sharpening that did nothing could pass against a reference that did
        // nothing.
        EXPECT_NE(actual.pixels, image.pixels);
    }
}

TEST(Sharpen, LeavesUniformSinglePixelAndThresholdedImagesAlone) {
    image::BgraImage uniform = testing::asymmetric_pattern(40, 30);
    for (std::size_t i = 0; i < uniform.pixels.size(); i += 4) {
        uniform.pixels[i] = 17;
        uniform.pixels[i + 1] = 200;
        uniform.pixels[i + 2] = 90;
    }
    // Four ways to end up with no change: no contrast between neighbours, no neighbours besides
    // the repeated edge, a threshold no difference exceeds, and an amount of zero.
    const std::vector<std::tuple<image::BgraImage, std::uint16_t, std::uint8_t>> cases = {
        {uniform, 200, 0},
        {one_row({{10, 220, 40, 255}}), 200, 0},
        {testing::asymmetric_pattern(30, 20), 200, 255},
        {testing::asymmetric_pattern(30, 20), 0, 0},
    };
    for (const auto& [source, amount, threshold] : cases) {
        image::BgraImage image = source;
        ASSERT_TRUE(sharpen_bgra_image(image, amount, threshold, kToolWindowLimits, {}));
        EXPECT_EQ(image.pixels, source.pixels) << image.width << "×" << image.height;
    }
}

TEST(Sharpen, RefusesAmountBudgetAndKeepsPixelsOnCancel) {
    EXPECT_EQ(check_sharpen_amount(201).error().message().en, "Sharpen amount must be 0–200%");
    EXPECT_TRUE(check_sharpen_amount(200));
    EXPECT_TRUE(check_sharpen_budget(5000, 5000));
    // 6400 × 6400 pixels at four bytes are 163,840,000 bytes, still below 160 MiB (167,772,160).
    // The refusal therefore means that the scratch is counted at more than four bytes a pixel.
    EXPECT_EQ(check_sharpen_budget(6400, 6400).error().message().en,
              "Image exceeds the 160 MiB sharpening scratch limit");
    image::BgraImage image = testing::asymmetric_pattern(8, 8);
    const image::BgraImage before = image;
    core::CancelSource cancel;
    ASSERT_TRUE(cancel.cancel());
    EXPECT_EQ(sharpen_bgra_image(image, 100, 0, kToolWindowLimits, cancel).error().kind(),
              core::ErrorKind::cancelled);
    EXPECT_EQ(image.pixels, before.pixels);
}

}  // namespace
}  // namespace brivanta::tools
