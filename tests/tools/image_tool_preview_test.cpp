/*
 * Runs whole preview jobs on a tiny picture and checks what comes out: the processed pixels, the
 * encoded file and the picture shown to the user. Lossless PNG shows the processed pixels
 * themselves, while BMP and JPEG must show transparency flattened to white. Further tests follow
 * the metadata choice into the encoded bytes and make the job refuse a failed memory estimate or a
 * cancelled token. The last test checks the overflow-proof sum of memory held by a tool.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <string>

#include "image/decode/export_record.hpp"
#include "tools/image_tool_preview.hpp"

namespace brivanta::tools {
namespace {

// 3 × 2, every pixel its own colour; the top-right one fully transparent.
std::shared_ptr<const image::BgraImage> asymmetric_source() {
    image::BgraImage image;
    image.width = 3;
    image.height = 2;
    // Bytes run blue, green, red, alpha. The transparent pixel still has a colour, 70 60 30, so a
    // test can see whether that colour survives.
    image.pixels = {
        10, 20, 200, 255,   40, 180, 90, 255,   70, 60, 30, 0,
        200, 120, 15, 255,  90, 30, 160, 255,   5, 250, 130, 255,
    };
    return std::make_shared<const image::BgraImage>(std::move(image));
}

// Gives inputs that run as they stand; each test then changes only the field it is about. No
// record is set, so asking to keep metadata needs one added.
PreviewInputs inputs_for(ToolFormat format) {
    PreviewInputs in;
    in.source = asymmetric_source();
    in.generation = 7;
    in.encoding.format = format;
    // Held as a result that may have failed, and the job looks at it before it goes on.
    in.memory_estimate = preview_memory_estimate(2);
    return in;
}

TEST(ImageToolPreview, LosslessStripShowsTheProcessedPixelsTurned) {
    PreviewInputs in = inputs_for(ToolFormat::Png);
    in.transform.adjustments.turns = 1;  // a quarter turn clockwise
    const core::CancelSource open;
    auto outcome = run_preview_job(in, open);
    ASSERT_TRUE(outcome) << outcome.error().message().en;
    const image::BgraImage& picture = outcome->picture;
    ASSERT_EQ(picture.width, 2U);
    ASSERT_EQ(picture.height, 3U);
    // Both results carry the generation of the inputs, which lets a caller match them to the
    // request.
    EXPECT_EQ(outcome->processed->generation, 7U);
    EXPECT_EQ(outcome->encoded->generation, 7U);
    // Clockwise: the new top row is the old left column read bottom to top.
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
        // Four bytes per pixel, rows without padding: (1, 2) in this picture of width 2 starts at
        // (2 × 2 + 1) × 4 = 20.
        const std::size_t at = (std::size_t{y} * picture.width + x) * 4;
        return std::array<std::uint8_t, 4>{picture.pixels[at], picture.pixels[at + 1], picture.pixels[at + 2], picture.pixels[at + 3]};
    };
    // The source's bottom-left pixel lands top left and its top-left pixel lands top right; a turn
    // the other way would fail here.
    EXPECT_EQ(pixel(0, 0), (std::array<std::uint8_t, 4>{200, 120, 15, 255}));
    EXPECT_EQ(pixel(1, 0), (std::array<std::uint8_t, 4>{10, 20, 200, 255}));
    EXPECT_EQ(pixel(1, 2), (std::array<std::uint8_t, 4>{70, 60, 30, 0}));  // transparency kept
    EXPECT_EQ(picture.pixels, outcome->processed->image.pixels);
}

TEST(ImageToolPreview, FormatsWithoutAlphaShowWhiteAndJpegIsReadBack) {
    const core::CancelSource open;
    for (const ToolFormat format : {ToolFormat::Bmp, ToolFormat::Jpeg}) {
        auto outcome = run_preview_job(inputs_for(format), open);
        ASSERT_TRUE(outcome) << outcome.error().message().en;
        const image::BgraImage& picture = outcome->picture;
        ASSERT_EQ(picture.width, 3U);
        // The transparent pixel, where the file has white.
        EXPECT_GE(picture.pixels[8], 240) << static_cast<int>(format);
        EXPECT_GE(picture.pixels[9], 240);
        EXPECT_GE(picture.pixels[10], 240);
        EXPECT_EQ(picture.pixels[11], 255);
        // The processed result itself keeps its alpha; only the picture is flattened.
        EXPECT_EQ(outcome->processed->image.pixels[11], 0);
    }
    auto jpeg = run_preview_job(inputs_for(ToolFormat::Jpeg), open);
    ASSERT_TRUE(jpeg);
    ASSERT_GE(jpeg->encoded->bytes.size(), 2U);
    // FF D8 opens every JPEG file, so the bytes really are in the chosen format.
    EXPECT_EQ(jpeg->encoded->bytes[0], 0xFF);
    EXPECT_EQ(jpeg->encoded->bytes[1], 0xD8);
}

// The metadata choice reaches the encoded file: a source without a profile whose EXIF records a
// date keeps that date only with "Color + EXIF"; the file still reads back at its size.
TEST(ImageToolPreview, TheMetadataChoiceDecidesWhatTheEncodedFileKeeps) {
    auto record = std::make_shared<image::ExportSourceFacts>();
    record->color.container_profile = image::ContainerProfile::None;
    record->color.color_state = image::ExportColorState::NoProfile;
    const std::string date = "2026:09:04 15:30:22";
    std::vector<std::uint8_t> value(date.begin(), date.end());
    // EXIF text ends with a zero that is included in its count: 19 characters plus one make 20.
    value.push_back(0);
    record->exif_summary = std::make_shared<image::ExifSummary>(
        image::ExifSummary{{}, {{36867, 2, static_cast<std::uint32_t>(value.size()), value}}});
    const core::CancelSource open;
    // A plain byte search is enough because EXIF text is stored uncompressed in a JPEG. The
    // closing zero is not part of the search.
    const auto holds_date = [&](const std::vector<std::uint8_t>& bytes) {
        return std::search(bytes.begin(), bytes.end(), date.begin(), date.end()) != bytes.end();
    };
    for (const std::uint8_t choice : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
        SCOPED_TRACE(static_cast<int>(choice));
        PreviewInputs in = inputs_for(ToolFormat::Jpeg);
        in.metadata = choice;
        in.record = record;
        auto outcome = run_preview_job(in, open);
        ASSERT_TRUE(outcome) << outcome.error().message().en;
        // Choices 0 and 1 must both lose the date; checking only 2 would miss a leak.
        EXPECT_EQ(holds_date(outcome->encoded->bytes), choice == 2);
        // Decoding the file again shows that the added metadata did not damage it.
        auto read = read_back_encoded(*outcome->encoded, 0, open);
        ASSERT_TRUE(read) << read.error().message().en;
        EXPECT_EQ(read->width, 3U);
        EXPECT_EQ(read->height, 2U);
    }
    // Keeping anything without a record of the source is refused, never a silent strip.
    PreviewInputs without = inputs_for(ToolFormat::Jpeg);
    without.metadata = 1;
    EXPECT_FALSE(run_preview_job(without, open));
}

TEST(ImageToolPreview, RefusesAnOverflowedBudgetAndACancel) {
    const core::CancelSource open;
    PreviewInputs overflowed = inputs_for(ToolFormat::Png);
    // The smallest count whose product passes 64 bits. With a limit of 255 and 100 bytes each, 255
    // / 100 + 1 = 3, and 300 no longer fits.
    overflowed.memory_estimate = preview_memory_estimate(UINT64_MAX / kToolPreviewPictureBytes + 1);
    // Makes sure that the estimate itself failed, so the job below is refused for that reason.
    ASSERT_FALSE(overflowed.memory_estimate);
    auto refused = run_preview_job(overflowed, open);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "Preview resident budget overflow");

    const core::CancelSource stopped;
    stopped.cancel_and_drop();
    auto cancelled = run_preview_job(inputs_for(ToolFormat::Png), stopped);
    ASSERT_FALSE(cancelled);
    EXPECT_EQ(cancelled.error().kind(), core::ErrorKind::cancelled);
}

TEST(AddResidentBytes, CountsTheBaseTheItemsAndTheRecord) {
    auto record = std::make_shared<image::ExportSourceFacts>();
    record->icc = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>(3'000, 7));
    // Taken from the estimator instead of a fixed number, so the expected total follows whatever
    // the record is counted as.
    const std::uint64_t held = image::estimate_decoded_image_bytes(*record);
    // The last row relies on this: 10 plus UINT64_MAX - 10 just fits, and only a record of at
    // least one byte pushes it over.
    ASSERT_GT(held, 0U);
    struct Case {
        const char* what;
        // The list does not own its numbers. They live as long as the `cases` array, so a Case
        // copied out of this test would dangle.
        std::initializer_list<std::uint64_t> items;
        bool with_record;
        std::uint64_t base;
        std::optional<std::uint64_t> total;
    };
    // In the fourth row the first item still fits, 5 + (UINT64_MAX - 9) = UINT64_MAX - 4, and the
    // second one passes the limit by one.
    const Case cases[] = {
        {"items and base", {5, 700}, false, 2'304'000, 2'304'705},
        {"with the record", {5, 700}, true, 2'304'000, 2'304'705 + held},
        {"nothing held", {}, false, 0, 0},
        {"an item passes 64 bits", {UINT64_MAX - 9, 5}, false, 5, std::nullopt},
        {"the record passes 64 bits", {UINT64_MAX - 10}, true, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null record adds nothing to the sum.
        const auto total = add_resident_bytes(c.items, c.with_record ? record.get() : nullptr, c.base);
        if (c.total) {
            ASSERT_TRUE(total) << total.error().message().en;
            EXPECT_EQ(*total, *c.total);
        } else {
            ASSERT_FALSE(total);
            EXPECT_EQ(total.error().message().en, "Image-tool resident budget overflow");
        }
    }
}

}  // namespace
}  // namespace brivanta::tools
