/*
 * Checks how frame times become GIF delays and how a pool of workers compresses frames while the
 * output keeps the order of submission. Frames are handed to the pool with their end time, the
 * pool passes the compressed data to a writer, and the writer appends bytes to a buffer in memory.
 * That buffer is decoded again to compare order, pixels and delays. Refused frames and
 * cancellation are checked through the error messages, with the pool then dropped while it still
 * has work.
 */
#include "video/gif_lzw.hpp"

#include <gtest/gtest.h>

#include "support/gif_read_back.hpp"

namespace brivanta::video {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

const GifCancelCheck kGoOn = [] { return true; };

TEST(GifLzwDelays, RoundToHundredthsAndSplitLongFrames) {
    struct Case {
        nanoseconds start, end;
        std::vector<std::uint16_t> delays;
    };
    // Delays count hundredths of a second, at least 2 and at most 65535 each. 700 s is 70000 =
    // 65535 + 4465. 655.36 s is 65536, which would leave a rest of 1, so the full part gives one
    // up: 65534 + 2. An end before the start gets the minimum.
    const Case cases[] = {
        {nanoseconds(0), milliseconds(4), {2}},
        {nanoseconds(1'234'000'000), nanoseconds(1'344'900'000), {11}},
        {nanoseconds(0), seconds(700), {65535, 4465}},
        {nanoseconds(0), milliseconds(655'360), {65534, 2}},
        {nanoseconds(0), milliseconds(655'370), {65535, 2}},
        {nanoseconds(0), milliseconds(1'310'710), {65535, 65534, 2}},
        {seconds(5), seconds(4), {2}},
    };
    for (const Case& c : cases) EXPECT_EQ(gif_frame_delays(c.start, c.end), c.delays) << c.end.count();
}

using Stream = testing::GifMemory;

gif_codec::GifWriter writer_into(Stream& stream, std::uint16_t w, std::uint16_t h) {
    // The colours do not matter, because the tests compare pixel indices; 768 bytes are 256
    // entries of three channels.
    static const std::array<std::uint8_t, 768> table{};
    // The callback keeps a reference to the stream, so the stream must outlive the writer.
    return *gif_codec::GifWriter::start(
        [&stream](std::span<const std::uint8_t> b) -> std::expected<void, std::string> {
            stream.bytes.insert(stream.bytes.end(), b.begin(), b.end());
            return {};
        },
        w, h, table);
}

IndexedGifFrame frame_of(std::uint8_t value, std::uint32_t w, std::uint32_t h, nanoseconds start) {
    IndexedGifFrame f;
    f.indices.assign(static_cast<std::size_t>(w) * h, value);
    // A varying last pixel makes each frame's data distinct.
    f.indices.back() = static_cast<std::uint8_t>(value * 3 + 1);
    f.start = start;
    f.width = w;
    f.height = h;
    return f;
}

TEST(GifLzwPool, WritesFramesInSubmissionOrderWithTheirDelays) {
    Stream stream;
    gif_codec::GifWriter writer = writer_into(stream, 16, 8);
    auto pool = GifLzwPool::start();
    ASSERT_TRUE(pool.has_value());
    // The number of workers is not fixed, so the test accepts the whole range from one to three.
    EXPECT_GE((*pool)->worker_count(), 1u);
    EXPECT_LE((*pool)->worker_count(), 3u);
    // Big and small frames alternate so workers finish out of order.
    for (std::uint8_t i = 0; i < 12; ++i) {
        const std::uint32_t w = i % 2 == 0 ? 16 : 2;
        const std::uint32_t h = i % 2 == 0 ? 8 : 1;
        // Each frame ends 70 ms after its start although the next begins after 100 ms, so the
        // delay of 7 checked below can come only from the end passed here.
        ASSERT_TRUE((*pool)->submit(writer, frame_of(i, w, h, milliseconds(100 * i)), milliseconds(100 * i + 70), kGoOn));
    }
    // The pool has to hand over its last frames before the writer closes the GIF, so these two
    // calls cannot change places.
    ASSERT_TRUE((*pool)->finish(writer, kGoOn));
    ASSERT_TRUE(writer.finish());

    int error = 0;
    GifFileType* gif = testing::open_gif_memory(stream);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    ASSERT_EQ(gif->ImageCount, 12);
    for (int i = 0; i < 12; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        EXPECT_EQ(image.ImageDesc.Width, i % 2 == 0 ? 16 : 2);
        const int pixels = image.ImageDesc.Width * image.ImageDesc.Height;
        // The first pixel holds the submission number and the last one three times that plus one,
        // so a swapped or mixed-up frame shows: frame 11 must read 11 and 34.
        EXPECT_EQ(image.RasterBits[0], i);
        EXPECT_EQ(image.RasterBits[pixels - 1], i * 3 + 1);
        GraphicsControlBlock gcb{};
        DGifSavedExtensionToGCB(gif, i, &gcb);
        EXPECT_EQ(gcb.DelayTime, 7);
    }
    DGifCloseFile(gif, &error);
}

TEST(GifLzwPool, RefusesBadRectanglesAndStopsOnCancel) {
    Stream stream;
    gif_codec::GifWriter writer = writer_into(stream, 10, 10);
    auto pool = GifLzwPool::start();
    ASSERT_TRUE(pool.has_value());
    IndexedGifFrame empty = frame_of(1, 10, 10, nanoseconds(0));
    // The 100 indices stay in place, so the zero width alone makes the rectangle invalid.
    empty.width = 0;
    EXPECT_EQ((*pool)->submit(writer, empty, milliseconds(10), kGoOn).error().message().zh, "GIF LZW 索引矩形无效");
    IndexedGifFrame short_frame = frame_of(1, 10, 10, nanoseconds(0));
    // Leaves 99 indices for 10 × 10 pixels; compressing them would read one past the end.
    short_frame.indices.pop_back();
    EXPECT_EQ((*pool)->submit(writer, short_frame, milliseconds(10), kGoOn).error().message().zh,
              "GIF LZW 索引矩形无效");
    // With nothing queued there is nothing to write, which also shows that the refused frames were
    // not taken in.
    EXPECT_EQ((*pool)->write_next(writer, kGoOn).error().message().zh, "GIF LZW 队列状态无效");

    ASSERT_TRUE((*pool)->submit(writer, frame_of(2, 10, 10, nanoseconds(0)), milliseconds(10), kGoOn));
    EXPECT_EQ((*pool)->finish(writer, [] { return false; }).error().message().zh, "已取消 GIF 转换");
    // Dropping the pool with work queued joins every worker.
    ASSERT_TRUE((*pool)->submit(writer, frame_of(3, 10, 10, nanoseconds(0)), milliseconds(10), kGoOn));
    // Resets the unique_ptr inside the expected. The writer and the stream were declared before
    // the pool and are still alive while the workers are joined.
    pool->reset();
}

}  // namespace
}  // namespace brivanta::video
