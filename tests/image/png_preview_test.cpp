/*
 * Tests the parts that PNG row previews are built from: the header preflight, the fitted size, the
 * choice of source samples, the conversion of one pixel and the placement after rotation. The
 * preflight is fed a generated PNG with bytes or chunks added to it. The other functions are
 * called directly with small numbers, so a failure points at one step.
 */
#include <gtest/gtest.h>

#include <string>

#include "image/byte_order.hpp"
#include "image/decode_corpus.hpp"
#include "image/png/preview.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::image {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Folds success and failure into one string, so a case is a single comparison.
std::string preflight_message(const Bytes& png) {
    const auto header = read_png_preview_header(png, {});
    return header ? "ok" : header.error().message().en;
}

// A PNG with `count` chunks of `type` after its IHDR (the preflight reads no CRC).
Bytes with_chunks(Bytes png, const char* type, std::size_t count) {
    // A complete empty chunk of 12 bytes: zero length, type, zero CRC.
    Bytes chunk = {0, 0, 0, 0};
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), {0, 0, 0, 0});
    // Offset 33 is the 8-byte signature plus the 25-byte IHDR chunk (4 length, 4 type, 13 data, 4
    // CRC).
    for (std::size_t i = 0; i < count; ++i) png.insert(png.begin() + 33, chunk.begin(), chunk.end());
    return png;
}

TEST(PngPreview, PreflightWalksTheChunkDirectory) {
    const Bytes png = testing::png_file(testing::pattern_image(3, 2));
    Bytes trailing = png;
    trailing.push_back(0);
    EXPECT_EQ(preflight_message(png), "ok");
    EXPECT_EQ(preflight_message(trailing), "Invalid or truncated PNG preview source");
    EXPECT_EQ(preflight_message(with_chunks(png, "acTL", 1)), "Animated PNG does not use static row previews");
    // IHDR, IEND and the writer's other chunks count among the 4096 chunks other than IDAT.
    std::size_t others = 0;
    // A chunk is its data plus 12 bytes of length, type and CRC, so this steps from one length
    // field to the next.
    for (std::size_t at = 8; at < png.size(); at += 12 + read_be32(png, at))
        others += std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                              png.begin() + static_cast<std::ptrdiff_t>(at + 8)) != "IDAT";
    // If others were 2, 4094 added chunks would reach 4096 and pass, and one more would be
    // refused.
    EXPECT_EQ(preflight_message(with_chunks(png, "tEXt", 4096 - others)), "ok");
    EXPECT_EQ(preflight_message(with_chunks(png, "tEXt", 4097 - others)), "PNG preview chunk directory is too large");
}

TEST(PngPreview, SizesSamplesAndPixels) {
    // The longer side shrinks to 100, a factor of ten, which takes the shorter from 10 to 1.
    const auto size = fit_png_preview_size(1000, 10, 100, 65'535);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 100u);
    EXPECT_EQ(size->height, 1u);
    const auto tall = fit_png_preview_size(10, 1000, 100, 65'535);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->width, 1u);
    EXPECT_EQ(tall->height, 100u);
    // One output sample over three takes the middle one; equal counts map each index to itself.
    EXPECT_EQ(center_sample_index(0, 3, 1), 1u);
    for (std::uint64_t i = 0; i < 3; ++i) EXPECT_EQ(center_sample_index(i, 3, 3), i);

    // 16-bit grey samples 0x8000 and 0x7FFF round to 128 and 127.
    const Bytes row = {0x80, 0x00, 0x7F, 0xFF};
    // 0x8000 is 32768 * 255 / 65535 = 127.502 and 0x7FFF gives 127.498, so they fall on either
    // side of the rounding point.
    EXPECT_EQ(*read_png_preview_pixel(row, 0, PngOutputType::Grey, 16), (std::array<std::uint8_t, 4>{128, 128, 128, 255}));
    EXPECT_EQ(*read_png_preview_pixel(row, 1, PngOutputType::Grey, 16), (std::array<std::uint8_t, 4>{127, 127, 127, 255}));
    // Pixel 2 would need bytes 4 and 5 of a 4-byte row.
    EXPECT_FALSE(read_png_preview_pixel(row, 2, PngOutputType::Grey, 16));

    // A 4 × 2 preview turned a quarter clockwise is 2 × 4: its top-left lands top-right, its
    // bottom-right bottom-left.
    const PreviewPosition top_left = orient_preview_position(0, 0, 4, 2, ImageOrientation::Rotate90Clockwise);
    EXPECT_EQ(top_left.x, 1u);
    EXPECT_EQ(top_left.y, 0u);
    const PreviewPosition bottom_right = orient_preview_position(3, 1, 4, 2, ImageOrientation::Rotate90Clockwise);
    EXPECT_EQ(bottom_right.x, 0u);
    EXPECT_EQ(bottom_right.y, 3u);

    // A preview 11 wide from a source 10 wide would be an enlargement, which is refused.
    EXPECT_EQ(check_preview_size(10, 10, 11, 1).error().message().en,
              "Preview dimensions are empty or exceed the source");
}

} // namespace
} // namespace brivanta::image
