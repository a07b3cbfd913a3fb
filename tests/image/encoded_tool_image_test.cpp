/*
 * Encodes small images for the tool output and decodes the result again as a preview. PNG is
 * lossless, so it is compared pixel by pixel, while JPEG is checked by its dimensions. The encoded
 * object carries width, height and `extra` beside the bytes, and the preview step checks the
 * decoded size against those fields. Size limits and cancellation are tested for both steps.
 */
#include "image/codecs/encoded_tool_image.hpp"

#include <gtest/gtest.h>

#include "image/decode_corpus.hpp"

namespace brivanta::image {
namespace {

ImageEncoding encoding_of(ImageFormat format) {
    ImageEncoding encoding;
    encoding.format = format;
    return encoding;
}

TEST(EncodedToolImage, APngReadsBackAsTheVeryPixelsItWasMadeOf) {
    BgraImage picture = testing::pattern_image(37, 21);
    // A value other than zero shows that the field is carried over by the encoder and not merely
    // left at a default.
    picture.extra = 77;
    auto encoded = encode_tool_image(picture, encoding_of(ImageFormat::Png), ExportMetadataPolicy::Strip, nullptr, {});
    ASSERT_TRUE(encoded) << encoded.error().message().en;
    EXPECT_EQ(encoded->width, 37u);
    EXPECT_EQ(encoded->height, 21u);
    EXPECT_EQ(encoded->extra, 77u);
    // 0x89 is the first byte of the PNG signature.
    EXPECT_EQ(encoded->bytes.front(), 0x89);
    auto preview = decode_encoded_preview(*encoded, 0, {});
    ASSERT_TRUE(preview) << preview.error().message().en;
    EXPECT_EQ(preview->pixels, picture.pixels);
}

TEST(EncodedToolImage, AReadBackOfAnotherSizeThanEncodedIsRefused) {
    auto encoded = encode_tool_image(testing::pattern_image(40, 30, true), encoding_of(ImageFormat::Jpeg),
                                     ExportMetadataPolicy::Strip, nullptr, {});
    ASSERT_TRUE(encoded);
    ASSERT_TRUE(decode_encoded_preview(*encoded, 0, {})) << "a JPEG read back at its own size passes";
    // Only the stated height changes; the bytes still hold 30 rows. The same object passed just
    // before, so the mismatch alone causes the refusal.
    encoded->height = 31;
    auto preview = decode_encoded_preview(*encoded, 0, {});
    ASSERT_FALSE(preview);
    EXPECT_EQ(preview.error().message().en, "Decoded image dimensions do not match the encoding");
}

TEST(EncodedToolImage, RefusesOutputsAbove128MiBAndImagesBeyondTheToolLimits) {
    // 128 MiB is 134,217,728 bytes, and that exact size is still allowed.
    EXPECT_TRUE(check_encoded_size(134'217'728));
    const auto over = check_encoded_size(134'217'729);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().en, "Encoded image exceeds the 128 MiB limit");
    // Three different faults: no pixels at all, a side of 65,536 whose buffer does have the right
    // length, and a 2 × 2 image with 12 bytes where 16 are needed.
    for (const BgraImage& bad : {BgraImage{{}, 0, 0, 0}, BgraImage{std::vector<std::uint8_t>(65'536 * 4), 0, 65'536, 1},
                                 BgraImage{std::vector<std::uint8_t>(12), 0, 2, 2}})
        EXPECT_FALSE(encode_tool_image(bad, encoding_of(ImageFormat::Png), ExportMetadataPolicy::Strip, nullptr, {}));
}

TEST(EncodedToolImage, ACancelIsReportedAsSuchByBothSteps) {
    core::CancelSource cancelled;
    cancelled.cancel_and_drop();
    const BgraImage picture = testing::pattern_image(8, 8, true);
    auto encoded = encode_tool_image(picture, encoding_of(ImageFormat::Png), ExportMetadataPolicy::Strip, nullptr, cancelled);
    ASSERT_FALSE(encoded);
    EXPECT_TRUE(core::is_cancelled_error(encoded.error()));
    // The preview needs real encoded bytes, so the image is encoded once without a cancel. The
    // error below can then come only from the decoding step.
    auto made = encode_tool_image(picture, encoding_of(ImageFormat::Png), ExportMetadataPolicy::Strip, nullptr, {});
    ASSERT_TRUE(made);
    auto preview = decode_encoded_preview(*made, 0, cancelled);
    ASSERT_FALSE(preview);
    EXPECT_TRUE(core::is_cancelled_error(preview.error()));
}

}  // namespace
}  // namespace brivanta::image
