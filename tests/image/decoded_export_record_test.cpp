/*
 * Checks the record of source facts that travels with a decoded image for a later export: its
 * colour state, ICC profile and supported EXIF. The first two tests build PNG files with an extra
 * chunk and go through the whole decode path. The third fills a ColorRecord by hand and calls the
 * builder directly, which lets it state a failed conversion and a failed EXIF extraction without a
 * file that causes them. Size estimates are compared as well, to show which parts of the record
 * are counted.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/colour/icc_profile_validation.hpp"
#include "image/colour_test_profiles.hpp"
#include "image/decode/entries.hpp"
#include "image/decode/export_record.hpp"
#include "image/metadata/exif_extract.hpp"
#include "image/metadata_test_bytes.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A PNG carrying an eXIf chunk with a Make text ("Cam") and the orientation 6.
Bytes png_with_exif() {
    // The characters are packed lowest byte first, giving C, a, m and a zero byte in little-endian
    // order. The count of 4 includes that zero, and four bytes still fit inside the directory
    // entry.
    const std::uint32_t cam = 'C' | ('a' << 8) | ('m' << 16);
    return testing::with_chunk_after_ihdr(
        testing::png_file(testing::pattern_image(3, 2)),
        testing::png_chunk("eXIf", testing::exif_tiff({{271, 2, 4, cam}, {274, 3, 1, 6}})));
}

TEST(DecodedExportRecord, TheDecodePathAttachesTheSupportedExif) {
    const auto decoded = decode_image_bytes(png_with_exif());
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_EQ(decoded->width, 2u); // the orientation was applied
    ASSERT_TRUE(decoded->metadata);
    const ExportSourceFacts& facts = *decoded->metadata;
    ASSERT_TRUE(facts.exif_summary);
    // Two tags were written but one is kept: the orientation is absent because it has already been
    // applied, and exporting it again would turn the picture twice.
    ASSERT_EQ(facts.exif_summary->ifd0.size(), 1u);
    EXPECT_EQ(facts.exif_summary->ifd0[0].tag, 271);
    // The length is given explicitly because the stored value includes its closing zero byte,
    // which a plain C string comparison would drop.
    EXPECT_EQ(std::string(facts.exif_summary->ifd0[0].value.begin(), facts.exif_summary->ifd0[0].value.end()),
              std::string("Cam\0", 4));
    EXPECT_FALSE(facts.exif_unavailable);
    EXPECT_EQ(facts.color.color_state, ExportColorState::NoProfile);
    EXPECT_EQ(facts.color.container_profile, ContainerProfile::None);
    EXPECT_FALSE(facts.icc);
    // Copies of the image share the one record.
    const DecodedImage copy = *decoded;
    EXPECT_EQ(copy.metadata.get(), decoded->metadata.get());
    // With no profile in the record, the estimate comes down to the EXIF summary alone.
    EXPECT_EQ(estimate_decoded_image_bytes(facts), estimate_exif_summary_bytes(*facts.exif_summary));
}

// A converted profile is not kept (the pixels are sRGB now), but the facts that say so are.
TEST(DecodedExportRecord, AConvertedProfileLeavesItsFactsWithoutACopy) {
    const Bytes p3 = testing::display_p3_profile();
    const Bytes file = testing::with_chunk_after_ihdr(
        testing::png_file(testing::pattern_image(4, 4)),
        testing::png_chunk("iCCP", testing::iccp_data("Display P3", p3)));
    const auto decoded = decode_image_bytes(file);
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    ASSERT_TRUE(decoded->metadata);
    const SourceColorFacts& color = decoded->metadata->color;
    EXPECT_EQ(color.color_state, ExportColorState::ConvertedIcc);
    EXPECT_EQ(color.container_profile, ContainerProfile::Present);
    // The length of the inspected profile stays in the facts although the profile bytes themselves
    // are gone.
    EXPECT_EQ(color.inspected_profile_length, p3.size());
    ASSERT_TRUE(color.profile_summary);
    // ICC signatures are four characters padded with spaces and have no terminator, so the string
    // is built from an explicit length.
    EXPECT_EQ(std::string(color.profile_summary->color_space.data(), 4), "RGB ");
    EXPECT_FALSE(decoded->metadata->icc);
    EXPECT_FALSE(decoded->metadata->exif_summary);
}

// The record keeps the pixels' profile when the conversion failed, and the EXIF refusal's reason.
TEST(DecodedExportRecord, AFailedConversionKeepsTheProfileAndAFailedExtractionItsReason) {
    const Bytes p3 = testing::display_p3_profile();
    // The status, length and summary all describe the same p3 bytes, because the builder compares
    // the profile it is handed with what the inspection recorded.
    ColorRecord record;
    record.facts.icc_status = IccReadStatus::Present;
    record.facts.icc_length = p3.size();
    record.facts.bit_depth = 16;
    record.facts.color_model = SourceColorModel::Indexed;
    record.summary = validate_icc_profile(p3).value();
    record.state = ColorState::NotAppliedConversionFailed;
    const auto built = build_decoded_export_metadata(
        record, std::span<const std::uint8_t>(p3),
        core::Result<ExifSummary>(core::Error::bad_input({"坏", "bad EXIF"})));
    ASSERT_TRUE(built) << built.error().message().en;
    // The result holds a pointer to the record, hence the double dereference; the reference is
    // good for as long as `built` lives.
    const ExportSourceFacts& facts = **built;
    EXPECT_EQ(facts.color.color_state, ExportColorState::ConversionFailed);
    EXPECT_EQ(facts.color.source_color_model, 4);
    EXPECT_EQ(facts.color.bit_depth_class, 1);
    EXPECT_EQ(facts.color.significant_bits, 16);
    EXPECT_EQ(facts.color.profile_summary->size, record.summary->declared_size);
    ASSERT_TRUE(facts.icc);
    EXPECT_EQ(*facts.icc, p3);
    EXPECT_EQ(facts.exif_unavailable->en, "bad EXIF");
    // The refused EXIF leaves only its message behind, so the profile bytes are the whole
    // estimate.
    EXPECT_EQ(estimate_decoded_image_bytes(facts), p3.size());

    // Bytes that are not the inspected profile are refused, not exported.
    record.facts.icc_length = p3.size() + 1;
    // The record now claims one byte more than the span holds. Passing nullopt keeps EXIF out of
    // it, so the mismatch is the only thing changed to cause a refusal.
    EXPECT_EQ(build_decoded_export_metadata(record, std::span<const std::uint8_t>(p3), std::nullopt)
                  .error().message().en,
              "Source ICC bytes do not match the inspection");
}

} // namespace
} // namespace brivanta::image
