/*
 * Checks the size, budget and orientation rules of decoding with plain numbers and one tiny image,
 * so no large buffer is needed. Most cases sit right at a limit or are built to break one chosen
 * rule, and the expected message shows which check answered. The orientation tests come in two
 * halves: first the mapping from EXIF values to stored codes, then the pixel movement for each
 * transform. The output budget test reuses one set of terms and changes a field at a time to show
 * what tips the result.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/decode/decoded_image.hpp"
#include "image/decode/orientation.hpp"
#include "image/decode/output_budget.hpp"

namespace brivanta::image {
namespace {

struct DimensionCase {
    const char* name;
    std::uint32_t width, height;
    std::uint64_t decoded_bytes;
    const char* refusal; // null: accepted
};

// The rows depend on the order of the checks. The empty image also claims 2^40 bytes, so its
// message shows that emptiness is tested before the byte limit. 8000 × 4001 is 32,008,000 pixels
// but only 128,032,000 bytes, so the pixel cap alone refuses it. 6000 × 5000 at 8 bytes a pixel is
// 240,000,000 bytes and fits; the last row keeps those dimensions and reports 268,435,457 bytes,
// one above 256 MiB.
const DimensionCase kDimensionCases[] = {
    {"widest side", 65'535, 1, 65'535 * 4, nullptr},
    {"one past the side", 65'536, 1, 65'536 * 4, "Image side exceeds 65535 pixels"},
    {"past the pixel cap", 8000, 4001, 8000ull * 4001 * 4, "Image exceeds the 32-megapixel limit"},
    {"empty before anything else", 0, 10, 1ull << 40, "Image dimensions are empty"},
    {"16-bit RGBA within the decode limit", 6000, 5000, 240'000'000, nullptr},
    {"decoder reports one byte too many", 6000, 5000, 268'435'457,
     "Image exceeds the 256 MiB decode limit"},
};

TEST(DecodeLimits, DimensionsAreCheckedInOrder) {
    for (const auto& c : kDimensionCases) {
        SCOPED_TRACE(c.name);
        const auto checked = check_decoded_dimensions(c.width, c.height, c.decoded_bytes);
        if (c.refusal == nullptr) {
            ASSERT_TRUE(checked) << checked.error().message().en;
            // On success the result holds the pixel count, not the byte count. The width is
            // widened first so that the product is computed in 64 bits.
            EXPECT_EQ(*checked, std::uint64_t{c.width} * c.height);
        } else {
            ASSERT_FALSE(checked);
            EXPECT_EQ(checked.error().message().en, c.refusal);
        }
    }
}

TEST(DecodeLimits, SharedBudgetSumRefusesTheCeilingAndOverflow) {
    // The terms add up to exactly 268,435,456, which is still accepted; the next call is one byte
    // above.
    EXPECT_TRUE(check_shared_budget_sum({268'435'455, 1}));
    const auto over = check_shared_budget_sum({268'435'456, 1});
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message().en, "Image reading exceeds the shared resident budget");
    EXPECT_EQ(over.error().message().zh, "图片读取超过共享驻留预算");
    // A plain 64-bit sum would wrap round to 0 and look tiny, so the overflow itself has to be
    // refused.
    EXPECT_FALSE(check_shared_budget_sum({UINT64_MAX, 1}));
    EXPECT_FALSE(check_input_file_size(268'435'457));
    EXPECT_TRUE(check_input_file_size(268'435'456));
}

TEST(DecodeLimits, ExifOrientationsMapOntoTheStoredCodes) {
    // Indexed by the EXIF value less one: EXIF 6, a quarter turn clockwise, is expected as code 1,
    // and EXIF 2, a horizontal mirror, as code 4. The numbers are spelled out so that reordering
    // the enumerators fails here.
    const int want[] = {0, 4, 2, 5, 6, 1, 7, 3};
    for (std::uint32_t exif = 1; exif <= 8; ++exif) {
        SCOPED_TRACE(exif);
        ASSERT_TRUE(orientation_from_exif(exif));
        EXPECT_EQ(static_cast<int>(*orientation_from_exif(exif)), want[exif - 1]);
    }
    EXPECT_FALSE(orientation_from_exif(0));
    EXPECT_FALSE(orientation_from_exif(9));
    EXPECT_EQ(source_format_name(ImageSourceFormat::OpenExr).en, "OpenEXR");
    EXPECT_EQ(source_format_name(ImageSourceFormat::Unknown).zh, "未知");
}

// A 3 × 2 image whose pixels are numbered 0 to 5 in reading order, turned by each transform and
// read back against the layouts drawn by hand (rows top to bottom).
TEST(ApplyOrientation, EachTransformMovesEveryPixelWhereDrawn) {
    BgraImage image{std::vector<std::uint8_t>(3 * 2 * 4), 0, 3, 2};
    // The number goes into the first byte of each four-byte pixel and the other three stay 0, so
    // reading that one byte back identifies the pixel.
    for (std::size_t i = 0; i < 6; ++i)
        image.pixels[i * 4] = static_cast<std::uint8_t>(i);
    struct Case {
        ImageOrientation orientation;
        std::uint32_t width, height;
        std::vector<int> order;
    };
    const Case cases[] = {
        // 0 1 2
        // 3 4 5
        {ImageOrientation::Unchanged, 3, 2, {0, 1, 2, 3, 4, 5}},
        {ImageOrientation::Rotate90Clockwise, 2, 3, {3, 0, 4, 1, 5, 2}},
        {ImageOrientation::Rotate180, 3, 2, {5, 4, 3, 2, 1, 0}},
        {ImageOrientation::Rotate90CounterClockwise, 2, 3, {2, 5, 1, 4, 0, 3}},
        {ImageOrientation::MirrorHorizontal, 3, 2, {2, 1, 0, 5, 4, 3}},
        {ImageOrientation::MirrorVertical, 3, 2, {3, 4, 5, 0, 1, 2}},
        {ImageOrientation::Transpose, 2, 3, {0, 3, 1, 4, 2, 5}},
        {ImageOrientation::Transverse, 2, 3, {5, 2, 4, 1, 3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const BgraImage turned = apply_orientation(image, c.orientation);
        ASSERT_EQ(turned.width, c.width);
        ASSERT_EQ(turned.height, c.height);
        // The buffer length must be confirmed before the loop below indexes six pixels in it.
        ASSERT_TRUE(turned.has_consistent_size());
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(turned.pixels[i * 4], c.order[i]) << "pixel " << i;
    }
}

TEST(OutputBudget, ChecksFollowTheWorkedCases) {
    // 6000 × 5000 with T = 100,000,000: RGBA8 needs no conversion copy; RGB8 does, and with it
    // 310,000,000 bytes pass 240 MiB.
    OutputTerms rgba{.width = 6000,
                     .height = 5000,
                     .color_type = SourceColorType::Rgba8,
                     .decoded_bytes = 120'000'000,
                     .source_total = 100'000'000};
    // The output takes 6000 × 5000 × 4 = 120,000,000 bytes, which with T makes 220,000,000, under
    // the 251,658,240 bytes of 240 MiB. For RGB8 the 90,000,000 decoded bytes are added on top.
    EXPECT_TRUE(check_bgra_output_budget(rgba));
    OutputTerms rgb = rgba;
    rgb.color_type = SourceColorType::Rgb8;
    rgb.decoded_bytes = 90'000'000;
    EXPECT_FALSE(check_bgra_output_budget(rgb));
    // 4000 × 4000 RGB16 (96,000,000 bytes) beside T = 100,000,000: turning it needs a second copy.
    OutputTerms wide{.width = 4000,
                     .height = 4000,
                     .color_type = SourceColorType::Rgb16,
                     .decoded_bytes = 96'000'000,
                     .source_total = 100'000'000};
    // Unturned, 100,000,000 + 96,000,000 = 196,000,000 bytes fit in 256 MiB. The quarter turn adds
    // another 96,000,000, and 292,000,000 do not.
    EXPECT_TRUE(check_high_precision_budget(wide));
    wide.orientation = ImageOrientation::Rotate90Clockwise;
    const auto turned = check_high_precision_budget(wide);
    ASSERT_FALSE(turned);
    EXPECT_EQ(turned.error().message().en,
              "High-precision orientation exceeds the 256 MiB visible-buffer budget");
    // The sizes agree with each other (10 × 10 × 3 = 300) and are far below the budgets, which
    // leaves the colour type as the reason for the refusal.
    OutputTerms grey{
        .width = 10, .height = 10, .color_type = SourceColorType::Rgb8, .decoded_bytes = 300};
    EXPECT_EQ(check_gray16_budget(grey).error().message().en, "Invalid 16-bit grayscale type");
}

} // namespace
} // namespace brivanta::image
