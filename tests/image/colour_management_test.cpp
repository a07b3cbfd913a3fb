/*
 * Checks the conversion of decoded BGRA pixels to sRGB at three levels: the profile and transform
 * calls on their own, color_manage_decoded_image with hand-made facts, and whole files through
 * decode_image_bytes and decode_image_source. Expected colours come from LittleCMS run directly on
 * the same patches. Small tolerances absorb rounding, while alpha and pixels that are not
 * converted must match exactly. The transform call refuses an unsuitable profile with an error,
 * but the managing call succeeds and gives the reason in its state and note.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <lcms2.h>

#include "image/byte_writer.hpp"
#include "image/colour/builtin_srgb_profile.hpp"
#include "image/colour/color_management.hpp"
#include "image/colour/color_transform.hpp"
#include "image/colour/icc_profile_validation.hpp"
#include "image/colour_test_profiles.hpp"
#include "image/decode_support.hpp"
#include "image/metadata_test_bytes.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Saturated and mid colours with varied alpha, fully transparent pixels included.
BgraImage colour_patches() {
    // Each group of four is blue, green, red, alpha, so the first pixel is opaque red and the
    // third is blue with alpha 0. The third shows whether colour survives in a pixel that would
    // not be visible.
    const Bytes pixels = {0,   0,   255, 255, /**/ 0,   255, 0,   128, /**/ 255, 0,   0,   0,
                          40,  90,  200, 255, /**/ 128, 128, 128, 7,   /**/ 255, 255, 255, 255};
    return BgraImage{pixels, 0, 3, 2};
}

void expect_near(const Bytes& actual, const Bytes& expected, int tolerance) {
    // A fatal assertion leaves this helper but not the calling test. It has to come before the
    // loop, which indexes both vectors by the length of actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "byte " << i;
}

TEST(BuiltinSrgbProfile, IsAValidDisplayProfileThatLittleCmsReadsAsSrgb) {
    const auto profile = builtin_srgb_icc();
    // The same 588 is passed to LittleCMS as the buffer length below, so a profile of another size
    // must stop the test here.
    ASSERT_EQ(profile.size(), 588u);
    const auto summary = validate_icc_profile(profile);
    ASSERT_TRUE(summary) << summary.error().message().en;
    EXPECT_EQ(summary->major_version, 4);
    EXPECT_EQ(summary->tag_count, 11u);
    EXPECT_EQ(std::string(summary->device_class.begin(), summary->device_class.end()), "mntr");
    EXPECT_TRUE(check_icc_conversion_class(profile));
    // LittleCMS's own sRGB into ours is the identity within rounding.
    cmsHPROFILE ours = cmsOpenProfileFromMem(profile.data(), 588);
    ASSERT_NE(ours, nullptr);
    cmsHPROFILE reference = cmsCreate_sRGBProfile();
    // LittleCMS leaves the output's alpha bytes alone unless cmsFLAGS_COPY_ALPHA is given. As out
    // starts filled with zeros, pixels with a non-zero alpha would then fail the comparison.
    cmsHTRANSFORM transform = cmsCreateTransform(reference, TYPE_BGRA_8, ours, TYPE_BGRA_8,
                                                 INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_COPY_ALPHA);
    const BgraImage patches = colour_patches();
    Bytes out(patches.pixels.size());
    // The last argument counts pixels, not bytes: the 3 x 2 patches are 6 pixels in 24 bytes.
    cmsDoTransform(transform, patches.pixels.data(), out.data(), 6);
    cmsDeleteTransform(transform);
    cmsCloseProfile(reference);
    cmsCloseProfile(ours);
    expect_near(out, patches.pixels, 1);
}

TEST(ColorTransform, ConvertsDisplayP3ToSrgbAndKeepsAlpha) {
    const BgraImage patches = colour_patches();
    const auto converted = convert_bgra_to_srgb(patches, testing::display_p3_profile(), {});
    ASSERT_TRUE(converted) << converted.error().message().en;
    EXPECT_EQ(converted->width, 3u);
    EXPECT_EQ(converted->height, 2u);
    const Bytes reference = testing::p3_to_srgb_reference(patches.pixels);
    expect_near(converted->pixels, reference, 2);
    // The comparison above would let alpha be off by 2, so alpha is checked again for equality. It
    // is byte 3 of each pixel: i runs 3, 7, 11 and so on, and i / 4 names pixel 0, 1, 2.
    for (std::size_t i = 3; i < patches.pixels.size(); i += 4)
        EXPECT_EQ(converted->pixels[i], patches.pixels[i]) << "alpha of pixel " << i / 4;
    // P3 red is outside sRGB: it lands on sRGB's red edge, green and blue near 0.
    EXPECT_GT(converted->pixels[2], 250);

    // The two iterators come from separate calls, so both results have to refer to the same stored
    // bytes.
    const Bytes builtin(builtin_srgb_icc().begin(), builtin_srgb_icc().end());
    const auto identity = convert_bgra_to_srgb(patches, builtin, {});
    ASSERT_TRUE(identity);
    // Byte equality is required here, not closeness, and it covers the colour of the pixel whose
    // alpha is 0.
    EXPECT_EQ(identity->pixels, patches.pixels);

    // At this level a grey profile is an error. color_manage_decoded_image is given the same
    // profile further down and returns the image with a state and a note instead.
    const auto grey = convert_bgra_to_srgb(patches, testing::grey_profile(), {});
    ASSERT_FALSE(grey);
    EXPECT_EQ(grey.error().message().en,
              "Color conversion requires an RGB input, display, output or color-space profile "
              "with XYZ or Lab PCS");
    core::CancelSource source;
    source.cancel_and_drop();
    // The patches and the profile are the ones that converted a moment ago, so the canceled source
    // is what causes this error.
    EXPECT_EQ(convert_bgra_to_srgb(patches, builtin, source).error().message().en,
              "Color conversion canceled");
}

TEST(ColorTransform, BudgetChecksDimensionsLengthAndMemory) {
    constexpr const char* kDimensions = "Invalid color conversion dimensions or more than 32 million pixels";
    struct Case {
        std::uint32_t width, height;
        std::uint64_t profile;
        const char* refusal; // null: passes
    };
    // The rows sit on both sides of each limit. A side of 65,535 passes and 65,536 does not; 6,000
    // x 5,334 is 32,004,000 pixels, just over 32 million. For 65,535 x 488 two BGRA copies take
    // 255,848,640 bytes and two rows of 3-byte pixels 393,210. A profile of 4,194,304 bytes brings
    // that to 260,436,154, while 12,200,000 gives 268,441,850, which is 6,394 bytes over 256 MiB.
    const Case cases[] = {
        {1, 1, 0, nullptr},
        {65'535, 1, 0, nullptr},
        {65'536, 1, 0, kDimensions},
        {0, 5, 0, kDimensions},
        {6'000, 5'334, 0, kDimensions},
        {65'535, 488, 4'194'304, nullptr}, // 260,436,154 bytes by the memory rule
        {65'535, 488, 12'200'000, "Color conversion pixel copies exceed the 256 MiB budget"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The buffer length is derived from the dimensions, so a length mismatch cannot be what
        // refuses a row of the table. That check gets its own call after the loop, with 15 bytes
        // where 2 x 2 pixels need 16.
        const auto sizes = check_color_conversion_budget(c.width, c.height,
                                                         4ULL * c.width * c.height, c.profile);
        if (c.refusal == nullptr) {
            ASSERT_TRUE(sizes) << sizes.error().message().en;
            EXPECT_EQ(sizes->row_triplet_bytes, 3ULL * c.width);
        } else {
            ASSERT_FALSE(sizes);
            EXPECT_EQ(sizes.error().message().en, c.refusal);
        }
    }
    EXPECT_EQ(check_color_conversion_budget(2, 2, 15, 0).error().message().en,
              "Color conversion BGRA buffer length does not match its dimensions");
}

TEST(ColorManagement, InspectionTellsWhyAProfileIsNotApplied) {
    ImageSourceFacts facts;
    facts.icc_status = IccReadStatus::Present;
    facts.color_model = SourceColorModel::Rgb;
    const Bytes p3 = testing::display_p3_profile();
    Bytes broken = p3;
    // Offset 36 of an ICC header is the first byte of the "acsp" file signature. The rest of the
    // profile stays intact, so the signature alone makes it invalid.
    broken[36] = 'x';
    struct Case {
        const char* name;
        IccReadStatus status;
        SourceColorModel model;
        std::optional<Bytes> profile;
        ColorState state;
        const char* note; // the English note, or null
    };
    // Status is varied first, with no profile bytes, and then profile and source model under
    // status Present. The grey image row carries the intact P3 profile, which shows that the
    // source model alone is enough to prevent conversion.
    const Case cases[] = {
        {"not inspected", IccReadStatus::NotInspected, SourceColorModel::Rgb, std::nullopt,
         ColorState::NotInspected, nullptr},
        {"absent", IccReadStatus::Absent, SourceColorModel::Rgb, std::nullopt,
         ColorState::NoIccDisplayAsSrgb, nullptr},
        {"too large", IccReadStatus::TooLarge, SourceColorModel::Rgb, std::nullopt,
         ColorState::NotAppliedTooLarge, "ICC too large; not applied"},
        {"malformed", IccReadStatus::Malformed, SourceColorModel::Rgb, std::nullopt,
         ColorState::NotAppliedMalformedMetadata, "Malformed ICC metadata; not applied"},
        {"no bytes", IccReadStatus::Present, SourceColorModel::Rgb, std::nullopt,
         ColorState::NotAppliedInvalidProfile,
         "ICC profile not applied: ICC metadata has no profile bytes"},
        {"invalid", IccReadStatus::Present, SourceColorModel::Rgb, broken,
         ColorState::NotAppliedInvalidProfile,
         "ICC profile not applied: Unsupported ICC version or file signature"},
        {"grey image", IccReadStatus::Present, SourceColorModel::Grey, p3,
         ColorState::NotAppliedUnsupportedSourceModel,
         "ICC conversion does not support this source color model"},
        {"grey profile", IccReadStatus::Present, SourceColorModel::Rgb, testing::grey_profile(),
         ColorState::NotAppliedTypeNotApplied, "This ICC type is not applied"},
        {"display P3", IccReadStatus::Present, SourceColorModel::Rgb, p3,
         ColorState::ConvertedWithIcc, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        facts.icc_status = c.status;
        facts.color_model = c.model;
        // An absent profile stays an empty optional, which differs from a span of length 0. When
        // set, the span views the vector held in cases, which outlives the call.
        std::optional<std::span<const std::uint8_t>> bytes;
        if (c.profile) bytes = *c.profile;
        const auto managed = color_manage_decoded_image(colour_patches(), facts, bytes, {});
        // A profile that cannot be applied does not fail the call, so success is required for
        // every row, the broken and missing profiles included.
        ASSERT_TRUE(managed) << managed.error().message().en;
        EXPECT_EQ(managed->record.state, c.state);
        EXPECT_EQ(managed->record.facts, facts);
        EXPECT_EQ(managed->note.has_value(), c.note != nullptr);
        // The presence check above does not stop the test, so the note is tested again before it
        // is read.
        if (c.note != nullptr && managed->note) {
            EXPECT_EQ(managed->note->en, c.note);
        }
        if (c.state != ColorState::ConvertedWithIcc) {
            EXPECT_EQ(managed->image.pixels, colour_patches().pixels);
        }
    }
}

// The decode path reads the profile from the container and converts: a Display-P3 PNG (iCCP) and
// a JPEG whose profile is split over three APP2 segments both report the converted state.
TEST(ColorManagement, DecodedFilesReportTheirColourState) {
    const BgraImage patches = colour_patches();
    const Bytes p3 = testing::display_p3_profile();
    const Bytes png = testing::png_file(patches);
    // PNG requires iCCP to come before the palette and the image data; directly after IHDR meets
    // that.
    const Bytes p3_png = testing::with_chunk_after_ihdr(
        png, testing::png_chunk("iCCP", testing::iccp_data("Display P3", p3)));
    const auto decoded = decode_image_bytes(p3_png);
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->color.state, ColorState::ConvertedWithIcc);
    EXPECT_FALSE(decoded->color_note);
    ASSERT_TRUE(decoded->color.summary);
    EXPECT_EQ(decoded->color.facts.icc_length, p3.size());
    expect_near(decoded->pixels.pixels, testing::p3_to_srgb_reference(patches.pixels), 2);

    const auto plain = decode_image_bytes(png);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->color.state, ColorState::NoIccDisplayAsSrgb);
    EXPECT_EQ(plain->pixels.pixels, patches.pixels);
    // A PNG without a profile was walked and found to have none, whereas a GIF is not walked for
    // one. The two therefore report different states, although neither is converted.
    const auto gif = decode_image_bytes(testing::gif_file(testing::pattern_image(4, 4, true), false, false));
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->color.state, ColorState::NotInspected);
    EXPECT_EQ(color_state_text(gif->color.state).en, "Color profile not inspected");
}

} // namespace
} // namespace brivanta::image

namespace brivanta::image {
namespace {

// The profile the walk keeps counts beside the source in the shared sums: room that fits the file
// alone is refused once its profile is counted too. The binding sum is the colour transform's:
// the source with the kept profile, the decoded pixels, their converted copy, two rows of 3-byte
// pixels and the profile once more for the transform, within 240 MiB less the built-in profile.
TEST(ColorManagement, KeptProfileCountsInTheSharedSums) {
    const Bytes png = testing::png_file(testing::pattern_image(100, 100));
    const Bytes p3 = testing::display_p3_profile();
    const Bytes file = testing::with_chunk_after_ihdr(
        png, testing::png_chunk("iCCP", testing::iccp_data("Display P3", p3)));
    const auto shared = [&](std::uint64_t resident) {
        return decode_image_source({.bytes = file,
                                    .capacity = file.size(),
                                    .mode = DecodeBudgetMode::Shared,
                                    .resident_bytes = resident},
                                   {});
    };
    // The largest resident amount that still fits. 40,000 is 100 x 100 x 4 bytes, taken for the
    // decoded pixels and their converted copy; 6 x 100 is the two rows; the profile counts twice,
    // as kept and for the transform. That leaves 251,577,052 bytes less the file and two profiles.
    const std::uint64_t room = 251'658'240 - 588 - file.size() - 2 * 40'000 - 6 * 100 - 2 * p3.size();
    const auto fits = shared(room);
    ASSERT_TRUE(fits) << fits.error().message().en;
    EXPECT_EQ(fits->color.state, ColorState::ConvertedWithIcc);
    // The two calls differ by one resident byte, so together they pin the limit exactly; a term
    // missing from the sum would let this one pass.
    const auto refused = shared(room + 1);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Image reading exceeds the shared resident budget");
}

} // namespace
} // namespace brivanta::image
