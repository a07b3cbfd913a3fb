/*
 * Checks the conversion of 16-bit RGB or RGBA samples to 8-bit BGRA, with and without an ICC
 * profile. The tests go from the budget arithmetic alone, through plain narrowing and conversion
 * by profile, to the colour-management layer that records which path was taken. Profile results
 * are compared with a floating-point LittleCMS transform, within one step. Sources come from
 * source_of, whose budgets fit the samples exactly, so a test that needs a mismatch has to create
 * it itself.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cancel_token.hpp"
#include "image/colour/builtin_srgb_profile.hpp"
#include "image/colour/color_management.hpp"
#include "image/colour/color_transform.hpp"
#include "image/colour_test_profiles.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Samples = std::vector<std::uint16_t>;

const std::string kDimensions = "Invalid 16-bit color dimensions, channels or buffer length";
const std::string kVisible = "16-bit color processing exceeds the 256 MiB visible-buffer budget";

// The last two values are the resident size, two bytes per sample, and the output budget, four
// bytes per pixel, with nothing to spare.
Rgb16Source source_of(const Samples& samples, std::uint32_t width, std::uint32_t height,
                      std::uint32_t channels) {
    return {samples, width, height, channels, samples.size() * 2, 4ull * width * height};
}

std::string budget_outcome(std::uint32_t width, std::uint32_t height, std::uint32_t channels,
                           std::uint64_t resident, std::uint64_t output_budget) {
    const auto sizes = check_16bit_color_budget(width, height, channels, resident, 0, output_budget);
    return sizes ? std::string("accepted") : sizes.error().message().en;
}

TEST(Rgb16Conversion, ChecksChannelsBudgetsAndTheMemoryRule) {
    // Two and five channels lie just outside the accepted 3 and 4. 8,000 × 4,001 is over the pixel
    // limit, and it is reported as a dimension error even though both budgets are large.
    EXPECT_EQ(budget_outcome(4, 4, 2, 1'000, 1'000), kDimensions);
    EXPECT_EQ(budget_outcome(4, 4, 5, 1'000, 1'000), kDimensions);
    EXPECT_EQ(budget_outcome(0, 4, 3, 1'000, 1'000), kDimensions);
    EXPECT_EQ(budget_outcome(8'000, 4'001, 3, 1u << 30, 1u << 30), kDimensions);
    // 4 × 4 × 3 samples take 96 bytes and the output takes 64, so 95 and 63 are each one byte too
    // few.
    EXPECT_EQ(budget_outcome(4, 4, 3, 95, 1'000),
              "Insufficient resident or output budget for 16-bit color");
    EXPECT_EQ(budget_outcome(4, 4, 3, 96, 63),
              "Insufficient resident or output budget for 16-bit color");
    // Adding the fixed 4,194,892 bytes to a resident size this close to the maximum would wrap
    // around and look small, so the sum itself has to be checked.
    EXPECT_EQ(budget_outcome(4, 4, 3, UINT64_MAX - 100, 64), "16-bit color budget overflow");
    // Without a profile R is the resident bytes + 4,194,892: 1000 × 1000 lands exactly on
    // 256 MiB with 4,000,000 + 12,000 beside it.
    const std::uint64_t exact = 268'435'456 - 4'000'000 - 12'000 - 4'194'892;
    const auto sizes = check_16bit_color_budget(1'000, 1'000, 3, exact, 0, 4'000'000);
    ASSERT_TRUE(sizes);
    EXPECT_EQ(sizes->resident, exact + 4'194'892);
    EXPECT_EQ(sizes->output_bytes, 4'000'000u);
    EXPECT_EQ(sizes->source_row_samples, 3'000u);
    EXPECT_EQ(sizes->packed_row_samples, 3'000u);
    EXPECT_EQ(budget_outcome(1'000, 1'000, 3, exact + 1, 4'000'000), kVisible);
}

TEST(Rgb16Conversion, NarrowsSamplesAndKeepsAlpha) {
    // Red 65535, green 32768, blue 0; then 128, 129, 32767 with alpha 0.
    const Samples rgba = {65'535, 32'768, 0, 65'535, 128, 129, 32'767, 0};
    const auto image = convert_rgb16_to_bgra(source_of(rgba, 2, 1, 4), core::CancelToken{});
    ASSERT_TRUE(image) << image.error().message().en;
    EXPECT_EQ(image->pixels, (Bytes{0, 128, 255, 255, 127, 1, 0, 0}));

    const Samples rgb = {65'535, 32'768, 0};
    const auto opaque = convert_rgb16_to_bgra(source_of(rgb, 1, 1, 3), core::CancelToken{});
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->pixels, (Bytes{0, 128, 255, 255}));

    // One sample short, found only after the budget checks passed.
    const Samples short_samples(3 * 4 - 1, 0);
    Rgb16Source cut = source_of(short_samples, 2, 2, 3);
    // 2 × 2 × 3 samples should take 24 bytes, but source_of derived 22 from the 11 present.
    // Without this line the budget check would refuse first, with a different message.
    cut.resident_bytes = 24;
    const auto refused = convert_rgb16_to_bgra(cut, core::CancelToken{});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en,
              "16-bit color buffer length does not match its dimensions");
}

// BGRA converted from Display P3 to LittleCMS's own sRGB profile in floating point: the exact
// result that the 16-bit path should meet within one step (the 8-bit path's interpolation can be
// several steps off near the gamut edge).
Bytes p3_to_srgb_exact(const Bytes& bgra) {
    cmsHPROFILE p3 = testing::open_display_p3();
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHTRANSFORM transform = cmsCreateTransform(p3, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL,
                                                 INTENT_RELATIVE_COLORIMETRIC, 0);
    Bytes out(bgra.size());
    for (std::size_t i = 0; i < bgra.size(); i += 4) {
        const double in[3] = {bgra[i + 2] / 255.0, bgra[i + 1] / 255.0, bgra[i] / 255.0};
        double rgb[3] = {};
        cmsDoTransform(transform, in, rgb, 1);
        for (int c = 0; c < 3; ++c) {
            // Colours outside sRGB come out of the floating-point transform below 0 or above 1, so
            // they are clipped before being scaled to a byte.
            const double clipped = std::clamp(rgb[c], 0.0, 1.0);
            // The transform works in RGB order, so channel 0 goes to offset 2 of the BGRA pixel
            // and channel 2 to offset 0.
            out[i + 2 - static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(std::lround(clipped * 255.0));
        }
        out[i + 3] = bgra[i + 3];
    }
    cmsDeleteTransform(transform);
    cmsCloseProfile(srgb);
    cmsCloseProfile(p3);
    return out;
}

// Display P3 at 16 bits agrees with an exact conversion of the same colours within one step;
// the built-in sRGB profile gives the unmanaged bytes.
TEST(Rgb16Conversion, ConvertsThroughTheProfileAtSixteenBits) {
    const Bytes p3 = testing::display_p3_profile();
    const Bytes reds = {0, 0, 255, 255, 40, 200, 90, 255, 255, 255, 255, 255};
    Samples samples;
    for (std::size_t i = 0; i < reds.size(); i += 4) {
        // Multiplying by 257 widens a byte exactly: 255 becomes 65,535 and 40 becomes 10,280. Both
        // paths therefore start from the same colours, and the reference adds no rounding of its
        // own on the input side.
        samples.insert(samples.end(), {static_cast<std::uint16_t>(reds[i + 2] * 257),
                                       static_cast<std::uint16_t>(reds[i + 1] * 257),
                                       static_cast<std::uint16_t>(reds[i] * 257)});
    }
    const Rgb16Source source = source_of(samples, 3, 1, 3);
    const auto converted = convert_rgb16_to_srgb(source, p3, core::CancelToken{});
    ASSERT_TRUE(converted) << converted.error().message().en;
    const Bytes reference = p3_to_srgb_exact(reds);
    for (std::size_t i = 0; i < reference.size(); ++i)
        EXPECT_NEAR(converted->pixels[i], reference[i], 1) << i;
    EXPECT_GT(converted->pixels[2], 250); // P3 red is past sRGB's red: clipped to the edge
    EXPECT_LT(converted->pixels[1], 40);

    // Converting from sRGB to sRGB should change nothing, so the result must equal the plain
    // narrowing byte for byte, not just within one step.
    const auto builtin = builtin_srgb_icc();
    const auto same = convert_rgb16_to_srgb(source, Bytes(builtin.begin(), builtin.end()),
                                            core::CancelToken{});
    ASSERT_TRUE(same);
    EXPECT_EQ(same->pixels, convert_rgb16_to_bgra(source, core::CancelToken{})->pixels);
}

TEST(Rgb16Conversion, ColourManagementRecordsTheSixteenBitState) {
    const Samples samples = {65'535, 0, 0, 0, 65'535, 0};
    const Rgb16Source source = source_of(samples, 2, 1, 3);
    ImageSourceFacts facts;
    facts.icc_status = IccReadStatus::Present;
    facts.color_model = SourceColorModel::Rgb;
    const Bytes p3 = testing::display_p3_profile();
    const auto managed = color_manage_rgb16_image(source, facts, p3, core::CancelToken{});
    ASSERT_TRUE(managed) << managed.error().message().en;
    EXPECT_EQ(managed->record.state, ColorState::ConvertedWith16BitIcc);
    EXPECT_FALSE(managed->note);

    // The same samples now go without a profile. The recorded state has to change with the facts,
    // and the pixels are the plain narrowed values in BGRA order.
    facts.icc_status = IccReadStatus::Absent;
    const auto plain = color_manage_rgb16_image(source, facts, std::nullopt, core::CancelToken{});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->record.state, ColorState::NoIccDisplayAsSrgb);
    EXPECT_EQ(plain->image.pixels, (Bytes{0, 0, 255, 255, 0, 255, 0, 255}));

    // The source is valid and converts in the other calls, so the cancellation raised beforehand
    // is the only cause of this failure.
    core::CancelSource cancel;
    cancel.cancel_and_drop();
    const auto cancelled = convert_rgb16_to_bgra(source, cancel);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().message().en, "Color conversion canceled");
}

} // namespace
} // namespace brivanta::image
