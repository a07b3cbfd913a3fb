/*
 * Encodes frames into GIF streams and checks them by reading the bytes back through giflib. The
 * writer hands its output to a sink callback, which here either appends to a memory buffer or
 * reports an error. decode turns that buffer into owned copies of sizes, control blocks and pixels
 * for comparison with what was written. The LZW encoder is also checked on its own for the code
 * size it announces.
 */
#include "gif_codec/gif_writer.hpp"
#include "gif_codec/lzw.hpp"

#include <gtest/gtest.h>

#include <random>

#include "support/gif_read_back.hpp"

namespace gif_codec {
namespace {

using Buffer = brivanta::testing::GifMemory;

struct Decoded {
    int width = 0, height = 0;
    std::vector<GifImageDesc> images;  // copied: the handle owns the rest
    std::vector<GraphicsControlBlock> controls;
    std::vector<std::vector<std::uint8_t>> rasters;
    int loop_blocks = 0;
};

// Reads a stream back with giflib, an independent decoder.
Decoded decode(Buffer& buffer) {
    int error = 0;
    GifFileType* gif = brivanta::testing::open_gif_memory(buffer);
    // A gtest ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // and an empty result goes back.
    EXPECT_NE(gif, nullptr);
    Decoded d;
    if (gif == nullptr) return d;
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    d.width = gif->SWidth;
    d.height = gif->SHeight;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        d.images.push_back(image.ImageDesc);
        GraphicsControlBlock gcb{};
        // The result can be ignored: an image without a control block leaves the disposal mode
        // unspecified, which fails the later DISPOSE_DO_NOT check.
        DGifSavedExtensionToGCB(gif, i, &gcb);
        d.controls.push_back(gcb);
        d.rasters.emplace_back(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
    // giflib files extensions under the image they precede.
    for (int i = 0; i < gif->ImageCount; ++i)
        for (int e = 0; e < gif->SavedImages[i].ExtensionBlockCount; ++e)
            if (gif->SavedImages[i].ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE) ++d.loop_blocks;
    EXPECT_EQ(gif->SColorMap->ColorCount, 256);
    // Closing frees the saved images, so the copies above must be finished first.
    DGifCloseFile(gif, &error);
    return d;
}

TEST(GifLzw, MinimumCodeSizeFollowsTheLargestIndex) {
    const std::pair<std::uint8_t, std::uint8_t> cases[] = {{0, 2}, {3, 2}, {4, 3}, {7, 3}, {8, 4}, {127, 7}, {128, 8}, {255, 8}};
    for (const auto& [largest, size] : cases) {
        // The largest index sits in the middle, so looking at the ends is not enough. Index 3 fits
        // in 2 bits and 4 needs 3; the size never drops below 2, even for small indices.
        const std::vector<std::uint8_t> indices{0, largest, 1};
        EXPECT_EQ(lzw_minimum_code_size(indices), size) << int(largest);
        EXPECT_EQ(encode_gif_lzw(indices).front(), size);
    }
}

TEST(GifWriter, GiflibReadsBackFramesDelaysAndTable) {
    std::array<std::uint8_t, 768> table{};
    for (std::size_t i = 0; i < 768; ++i) table[i] = static_cast<std::uint8_t>(i * 7 + 3);
    Buffer buffer;
    auto writer = GifWriter::start(
        [&buffer](std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
            buffer.bytes.insert(buffer.bytes.end(), bytes.begin(), bytes.end());
            return {};
        },
        37, 23, table);
    ASSERT_TRUE(writer.has_value());
    ASSERT_TRUE(writer->write_loop_extension(0).has_value());

    // Noise over all 256 indices overflows the 4,096-code table (clear codes, every width); a
    // smooth ramp makes long strings; a tiny two-colour frame uses the smallest code size.
    std::mt19937 random(11);
    std::vector<std::uint8_t> noise(37 * 23 * 1);
    for (auto& v : noise) v = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> big_noise(300 * 200);
    // At most 199 + 50 = 249, with an uneven distribution.
    for (auto& v : big_noise) v = static_cast<std::uint8_t>(random() % 200 + (random() % 3 == 0 ? 50 : 0));
    std::vector<std::uint8_t> ramp(37 * 23);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::uint8_t>(i / 40);
    const std::vector<std::uint8_t> tiny{1, 0, 0, 1, 1, 1};

    ASSERT_TRUE(writer->write_frame(0, 0, 37, 23, 7, noise).has_value());
    // The six indices fill 3 by 2 pixels at (5, 9), and 65535 is the largest delay the 16-bit
    // field can hold.
    ASSERT_TRUE(writer->write_encoded_frame({5, 9, 3, 2, 65535, encode_gif_lzw(tiny)}).has_value());
    ASSERT_TRUE(writer->write_frame(0, 0, 37, 23, 2, ramp).has_value());
    // This frame is larger than the 37 by 23 screen given to start, and the write must still
    // succeed.
    ASSERT_TRUE(writer->write_frame(0, 0, 300, 200, 1, big_noise).has_value());
    ASSERT_TRUE(writer->finish().has_value());
    EXPECT_FALSE(writer->finish().has_value());
    // 0x3B is the GIF trailer, which has to be the last byte.
    EXPECT_EQ(buffer.bytes.back(), 0x3B);

    const Decoded d = decode(buffer);
    EXPECT_EQ(d.width, 37);
    EXPECT_EQ(d.height, 23);
    EXPECT_EQ(d.loop_blocks, 1);
    ASSERT_EQ(d.images.size(), 4u);
    EXPECT_EQ(d.rasters[0], noise);
    EXPECT_EQ(d.rasters[1], tiny);
    EXPECT_EQ(d.rasters[2], ramp);
    EXPECT_EQ(d.rasters[3], big_noise);
    EXPECT_EQ(d.images[1].Left, 5);
    EXPECT_EQ(d.images[1].Top, 9);
    const int delays[] = {7, 65535, 2, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(d.controls[i].DelayTime, delays[i]);
        EXPECT_EQ(d.controls[i].DisposalMode, DISPOSE_DO_NOT);
        EXPECT_EQ(d.controls[i].TransparentColor, NO_TRANSPARENT_COLOR);
        // Without a table of its own, a frame uses the global one.
        EXPECT_EQ(d.images[i].ColorMap, nullptr);
    }
}

TEST(GifWriter, SinkErrorsReachTheCaller) {
    const std::array<std::uint8_t, 768> table{};
    int calls = 0;
    auto writer = GifWriter::start(
        [&calls](std::span<const std::uint8_t>) -> std::expected<void, std::string> {
            // The first sink call succeeds, so start must manage with one; the loop extension then
            // meets the error, whose text must arrive unchanged.
            if (++calls > 1) return std::unexpected(std::string("disk full"));
            return {};
        },
        1, 1, table);
    ASSERT_TRUE(writer.has_value());
    EXPECT_EQ(writer->write_loop_extension(0).error(), "disk full");
}

}  // namespace
}  // namespace gif_codec
