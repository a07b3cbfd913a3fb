/*
 * Checks loading and pairing two images for comparison under limits on pixels and memory. One
 * group loads files and adds up the memory a pair needs; the other resolves two sides, each either
 * an image already in memory or an encoded result that has to be decoded. Encoded input comes from
 * a real preview job that turns a tiny image, so the decoded pixels can be predicted. Large memory
 * use is imitated by reserving buffer capacity on small images.
 */
#include <gtest/gtest.h>

#include <string>

#include "image/decode_corpus.hpp"
#include "support/temp_data_dir.hpp"
#include "tools/compare_pair.hpp"
#include "tools/image_tool_preview.hpp"

namespace brivanta::tools {
namespace {

// Gives "ok" for success, so it also serves as the failure text of an assertion.
template <class T>
std::string message_of(const core::Result<T>& result) {
    return result ? "ok" : result.error().message().en;
}

TEST(ImagePair, LoadsWithinTheRemainingPixelsAndNamesTheFailingImage) {
    brivanta::testing::TempDataDir dir;
    image::testing::write_png_file(dir.path() / "a.png", image::testing::pattern_image(10, 10));
    const auto first = load_compare_image(dir.path() / "a.png", "a.png", kPairPixelBudget, 0, {});
    ASSERT_TRUE(first) << first.error().message().en;
    EXPECT_EQ(first->pixels, 100u);

    // One pixel less than the 100 the image needs.
    const auto over = load_compare_image(dir.path() / "a.png", "a.png", 99, 0, {});
    ASSERT_FALSE(over);
    // rfind from position 0 tests for a prefix; the reason after the colon is left open.
    EXPECT_EQ(over.error().message().en.rfind("Could not read image \"a.png\": ", 0), 0u);
    const auto missing = load_compare_image(dir.path() / "b.png", "b.png", 1000, 0, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message().en.rfind("Could not read image \"b.png\": ", 0), 0u);
    // With no pixels left the reason is the pair's own budget message, still prefixed with the
    // image name.
    EXPECT_EQ(message_of(load_compare_image(dir.path() / "a.png", "a.png", 0, 0, {})),
              "Could not read image \"a.png\": The image pair exceeds the pixel or resident-data budget");

    const std::string name = "a.png";
    const std::uint64_t buffer = 400;
    // Names are counted by capacity, not length, and once for each side even when they are the
    // same string. The buffer pointer adds the 400 it points to.
    EXPECT_EQ(*check_pair_resident_budget(1000, {20, 30}, name, name, &buffer, nullptr),
              1000 + 20 + 30 + 2 * name.capacity() + 400);
    // One byte more than 256 MiB. The null pointers mean there are no further buffers to count.
    EXPECT_EQ(message_of(check_pair_resident_budget(268'435'457, {}, name, name, nullptr, nullptr)),
              "The image pair exceeds the pixel or resident-data budget");
}

// 3 × 2, every pixel its own colour.
std::shared_ptr<const image::BgraImage> tool_source() {
    image::BgraImage image;
    image.width = 3;
    image.height = 2;
    // Three pixels of four bytes for the top row, then three for the bottom row. The left column
    // is therefore 10, 20, 200, 255 above 200, 120, 15, 255.
    image.pixels = {10, 20, 200, 255, 40, 180, 90, 255, 70, 60, 30, 128, 200, 120, 15, 255, 90, 30, 160, 255, 5, 250, 130, 255};
    return std::make_shared<const image::BgraImage>(std::move(image));
}

// The tool's result of `source` turned a quarter clockwise, as a PNG.
std::shared_ptr<const CompressionResult> turned_png(const std::shared_ptr<const image::BgraImage>& source) {
    PreviewInputs in;
    in.source = source;
    in.generation = 3;
    in.transform.adjustments.turns = 1;
    in.memory_estimate = preview_memory_estimate(1);
    auto outcome = run_preview_job(in, core::CancelSource());
    // A failed job is recorded here and null is returned, because ASSERT cannot be used in a
    // function with a result. Callers check for null before going on.
    EXPECT_TRUE(outcome);
    return outcome ? outcome->encoded : nullptr;
}

TEST(CompareSources, TheToolsImageIsSharedAndItsFileIsShownAsItDecodes) {
    const auto source = tool_source();
    const auto encoded = turned_png(source);
    ASSERT_TRUE(encoded);
    const core::CancelSource open;
    auto pair = resolve_compare_sources(source, encoded, 0, open);
    ASSERT_TRUE(pair) << message_of(pair);
    // Compares pointers: the image in memory is shared, not copied.
    EXPECT_EQ(pair->images[0], source);
    EXPECT_EQ(pair->labels[0].en, "Original");
    EXPECT_EQ(pair->labels[1].en, "Result (as saved)");
    EXPECT_EQ(pair->labels[1].zh, "处理后（按保存格式）");
    // Clockwise: the new top row is the old left column read bottom to top.
    const image::BgraImage& result = *pair->images[1];
    ASSERT_EQ(result.width, 2U);
    ASSERT_EQ(result.height, 3U);
    // Eight bytes are the two pixels of the new top row: the old bottom-left pixel, then the old
    // top-left one.
    EXPECT_EQ(std::vector<std::uint8_t>(result.pixels.begin(), result.pixels.begin() + 8),
              (std::vector<std::uint8_t>{200, 120, 15, 255, 10, 20, 200, 255}));

    auto same = resolve_compare_sources(source, source, 0, open);
    ASSERT_TRUE(same) << message_of(same);
    EXPECT_EQ(same->images[1], source);
    // An image in memory was not decoded from a saved form, so the label has no "(as saved)".
    EXPECT_EQ(same->labels[1].en, "Result");
}

TEST(CompareSources, TheFileIsDecodedOnTopOfWhatIsHeld) {
    const auto source = tool_source();
    const auto encoded = turned_png(source);
    ASSERT_TRUE(encoded);
    const core::CancelSource open;
    // At the decode ceiling an image side still passes, a file side does not.
    EXPECT_TRUE(resolve_compare_sources(source, source, image::kDecodeCeiling, open));
    EXPECT_FALSE(resolve_compare_sources(source, encoded, image::kDecodeCeiling, open));
    // The file side is refused in the first position as well as in the second.
    EXPECT_FALSE(resolve_compare_sources(encoded, source, image::kDecodeCeiling, open));
    // The first side's pixels count against the second side's decode: a first side holding
    // 260 MB leaves the file no room, though it is a pair within the pixel budget.
    image::BgraImage roomy = *source;
    // Raises the capacity without adding pixels, and moving the image afterwards keeps that
    // buffer.
    roomy.pixels.reserve(260'000'000);
    const auto held = std::make_shared<const image::BgraImage>(std::move(roomy));
    EXPECT_TRUE(resolve_compare_sources(source, encoded, 0, open));
    EXPECT_TRUE(resolve_compare_sources(held, source, 0, open));
    // The two calls above show that the file and the large image each pass with a small partner,
    // so this refusal comes from the combination.
    EXPECT_FALSE(resolve_compare_sources(held, encoded, 0, open));

    // Adding the pair's bytes to a value this close to the 64-bit maximum would wrap to a small
    // number, so the overflow is reported as an error of its own.
    auto overflow = resolve_compare_sources(source, source, UINT64_MAX - 1, open);
    ASSERT_FALSE(overflow);
    EXPECT_EQ(overflow.error().message().en, "Comparison resident budget overflow");

    const core::CancelSource stopped;
    stopped.cancel_and_drop();
    auto cancelled = resolve_compare_sources(source, encoded, 0, stopped);
    ASSERT_FALSE(cancelled);
    // The error kind sets a cancelled comparison apart from one that failed.
    EXPECT_EQ(cancelled.error().kind(), core::ErrorKind::cancelled);
}

TEST(CompareSources, ThePairsPixelsAreCountedOnceForOneImage) {
    // A one-pixel image whose buffer holds 140 MB: two of them pass 256 MiB, one twice does not.
    const auto roomy = [] {
        image::BgraImage image;
        image.width = 1;
        image.height = 1;
        image.pixels.reserve(140'000'000);
        // Assigning four bytes does not shrink the reserved buffer.
        image.pixels.assign({1, 2, 3, 255});
        return std::make_shared<const image::BgraImage>(std::move(image));
    };
    const auto first = roomy();
    const auto second = roomy();
    const auto once = compare_pair_bytes(*first, *first);
    ASSERT_TRUE(once) << message_of(once);
    // The size counted is the buffer's capacity, not the four bytes in use, and it is counted once
    // for an image paired with itself.
    EXPECT_EQ(*once, first->pixels.capacity());
    // Two separate buffers hold at least 280,000,000 bytes, above the 268,435,456 of the budget.
    const auto twice = compare_pair_bytes(*first, *second);
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error().message().en, "Comparison pixels exceed the 256 MiB budget");
    // The same limit applies when the pair is resolved from images already in memory, where
    // nothing is decoded.
    EXPECT_FALSE(resolve_compare_sources(first, second, 0, core::CancelSource()));
}

} // namespace
} // namespace brivanta::tools
