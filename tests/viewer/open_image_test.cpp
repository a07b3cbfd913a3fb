/*
 * Checks how the viewer chooses between a reduced preview and a full decode when it opens a PNG.
 * The choice is first probed on bare headers, then on whole files written to a temporary folder.
 * The result is a variant, so the alternative it holds shows which path was taken, and the
 * preview's pixels are compared with the source they were sampled from.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <variant>

#include "image/decode_corpus.hpp"
#include "support/temp_data_dir.hpp"
#include "viewer/open_image.hpp"

namespace brivanta::viewer {
namespace {

using Bytes = std::vector<std::uint8_t>;
using image::BgraImage;
namespace testing = image::testing;

// The header is just the 24 bytes up to the end of the height, which is enough for the decision:
// 16 fixed bytes, then width and height in big-endian order.
TEST(ViewerOpen, LargePngsArePreviewedOthersDecoded) {
    const auto header = [](std::uint32_t width, std::uint32_t height) {
        Bytes bytes = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
        testing::put_be32(bytes, width);
        testing::put_be32(bytes, height);
        return bytes;
    };
    // 70,000 × 10 is just 700,000 pixels, so here the long side alone makes the image large.
    EXPECT_TRUE(is_large_png(header(70'000, 10)));
    EXPECT_TRUE(is_large_png(header(6000, 6000)));
    // 5000 × 6400 is 32,000,000 pixels and still counts as small, while the 36,000,000 above do
    // not.
    EXPECT_FALSE(is_large_png(header(5000, 6400)));
    Bytes short_header = header(70'000, 10);
    // With 23 bytes the height is incomplete, and the answer is false even though the width can be
    // read.
    short_header.pop_back();
    EXPECT_FALSE(is_large_png(short_header));
}

// A 70,000 × 10 PNG opens as a 2048 × 1 preview whose pixels are the source's centre samples;
// a small PNG opens decoded.
TEST(ViewerOpen, OpensAPreviewOfTheCentreSamples) {
    brivanta::testing::TempDataDir dir;
    const BgraImage wide = testing::pattern_image(70'000, 10);
    const Bytes wide_png = testing::png_file(wide);
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before it is opened below.
    std::ofstream(dir.path() / "wide.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(wide_png.data()), static_cast<std::streamsize>(wide_png.size()));
    const auto opened = open_viewer_image(dir.path() / "wide.png", 268'435'456, 0, {});
    ASSERT_TRUE(opened) << opened.error().message().en;
    // Points into `opened`, and is null if the image was decoded instead.
    const auto* preview = std::get_if<ViewerPngPreview>(&*opened);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->file_length, wide_png.size());
    const BgraImage& pixels = preview->source->preview;
    // The size must be settled before the loop indexes pixels by column up to 2047.
    ASSERT_EQ(pixels.width, 2048u);
    ASSERT_EQ(pixels.height, 1u);
    for (const std::uint32_t j : {0u, 1u, 1000u, 2047u}) {
        // Column j samples source column floor(70000 (2j + 1) / 4096) of source row 5.
        const std::uint64_t sx = 70'000ull * (2 * j + 1) / 4096;
        // Four bytes a pixel: column 0 reads source column 17, column 2047 reads 69,982.
        const std::uint8_t* want = &wide.pixels[(5 * 70'000ull + sx) * 4];
        const std::uint8_t* got = &pixels.pixels[std::size_t{j} * 4];
        EXPECT_TRUE(std::equal(want, want + 4, got)) << "column " << j;
    }

    const Bytes small = testing::png_file(testing::pattern_image(3, 2));
    std::ofstream(dir.path() / "small.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(small.data()), static_cast<std::streamsize>(small.size()));
    const auto decoded = open_viewer_image(dir.path() / "small.png", 268'435'456, 0, {});
    ASSERT_TRUE(decoded) << decoded.error().message().en;
    EXPECT_TRUE(std::holds_alternative<image::DecodedImage>(*decoded));
}

} // namespace
} // namespace brivanta::viewer
