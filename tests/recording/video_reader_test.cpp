/*
 * Runs the video reader and the GIF segment sampler on a small clip that the fixture writes anew
 * for each test: 20 frames of 64 by 48 at 10 per second, so frame i is shown at i * 100 ms.
 * Decoded pixels are compared with the frames the clip was made from. The reader keeps its place
 * between calls, so the order of reads and seeks within a test matters.
 */
#include "recording/video_reader.hpp"
#include "recording/gif_segment_sampler.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_data_dir.hpp"
#include "support/test_video_frames.hpp"

namespace brivanta::recording {
namespace {

using std::chrono::milliseconds;

struct ReaderFixture : ::testing::Test {
    // Declared first because the video path below is built from it, and members are initialized in
    // this order.
    testing::TempDataDir dir;
    std::filesystem::path video = dir.path() / "clip.mkv";
    std::vector<testing::TestVideoFrame> frames = testing::moving_square_frames(64, 48, 20);
    void SetUp() override { testing::write_test_video(video, 64, 48, 10, frames); }
};

TEST_F(ReaderFixture, DecodesEveryFrameExactlyWithItsTime) {
    auto reader = open_video_reader_with_fallback(video);
    ASSERT_TRUE(reader.has_value());
    EXPECT_EQ((*reader)->width(), 64u);
    EXPECT_EQ((*reader)->height(), 48u);
    EXPECT_EQ((*reader)->duration(), milliseconds(2000));
    for (int i = 0; i < 20; ++i) {
        auto frame = read_video_frame(**reader);
        // Two layers: the outer one is empty when the read failed, the inner one when the clip has
        // no more frames.
        ASSERT_TRUE(frame.has_value() && frame->has_value()) << i;
        EXPECT_EQ((*frame)->time, milliseconds(100 * i));
        ASSERT_EQ((*frame)->pixels, frames[static_cast<std::size_t>(i)].bgrx) << i;
    }
    // The 21st read succeeds but carries no frame, which is how the end of the clip is told apart
    // from an error.
    EXPECT_FALSE(read_video_frame(**reader)->has_value());

    // The loop left the reader at its end, so it has to go back before the search by time.
    ASSERT_TRUE(seek_source_reader(**reader, VideoTime(0)));
    // Frames whose time + 1 ms is still before the target are skipped.
    auto after = read_video_frame_after(**reader, milliseconds(501));
    // 400 + 1 is before 501 and is skipped; 500 + 1 equals 501, so the frame at 500 ms is taken.
    ASSERT_TRUE(after.has_value() && after->has_value());
    EXPECT_EQ((*after)->time, milliseconds(500));
    // Reads on without a seek: the next frame is at 600 ms, and 601 is not before 502.
    after = read_video_frame_after(**reader, milliseconds(502));
    EXPECT_EQ((*after)->time, milliseconds(600));
}

TEST_F(ReaderFixture, TurnsFramesByTheDisplayMatrix) {
    const std::filesystem::path turned = dir.path() / "turned.mov";
    testing::write_test_video(turned, 64, 48, 10, frames, 90);
    auto reader = open_video_reader_with_fallback(turned);
    ASSERT_TRUE(reader.has_value());
    // The container's matrix convention decides the direction; either way a quarter turn.
    const int rotation = (*reader)->rotation();
    ASSERT_TRUE(rotation == 90 || rotation == 270) << rotation;
    EXPECT_EQ((*reader)->width(), 48u);
    EXPECT_EQ((*reader)->height(), 64u);
    auto frame = read_video_frame(**reader);
    ASSERT_TRUE(frame.has_value() && frame->has_value());
    const auto& src = frames[0].bgrx;
    const auto& out = (*frame)->pixels;
    const auto pixel = [](const std::vector<std::uint8_t>& p, int w, int x, int y) {
        // Four bytes a pixel, of which the first three are compared and the last is left out.
        const auto at = static_cast<std::ptrdiff_t>((y * w + x) * 4);
        return std::vector<std::uint8_t>(p.begin() + at, p.begin() + at + 3);
    };
    // Turned clockwise, output (x, y) shows source (y, 47 - x); counter-clockwise, (63 - y, x).
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {47, 0}, {35, 9}, {5, 60}}) {
        // Output (35, 9) shows source (9, 12) when turned clockwise and (54, 35) when turned the
        // other way.
        const auto expected = rotation == 90 ? pixel(src, 64, y, 47 - x) : pixel(src, 64, 63 - y, x);
        EXPECT_EQ(pixel(out, 48, x, y), expected) << x << "," << y;
    }
}

TEST_F(ReaderFixture, RefusesFilesThatAreNoVideo) {
    const std::filesystem::path junk = dir.path() / "junk.mp4";
    // Words from an MP4 header without its structure; the .mp4 name alone must not get the file
    // accepted.
    std::ofstream(junk) << "ftypisom but nothing else";
    auto reader = open_video_reader_with_fallback(junk);
    ASSERT_FALSE(reader.has_value());
    EXPECT_EQ(reader.error().kind(), core::ErrorKind::bad_input);
}

TEST_F(ReaderFixture, SegmentSamplerPicksTheFrameAtEachStep) {
    auto reader = open_video_reader_with_fallback(video);
    ASSERT_TRUE(reader.has_value());
    auto sampler = GifSegmentSampler::create(milliseconds(550), milliseconds(1500), 4);
    ASSERT_TRUE(sampler.has_value());
    // One second divided by 4. The times below fit a target one step after the frame just taken:
    // 800 + 250 = 1050 gives the frame at 1100, and 1100 + 250 = 1350 the one at 1400. A fixed
    // grid from 550 would have asked for 1300 instead.
    EXPECT_EQ(sampler->step(), milliseconds(250));
    std::vector<long> times;
    std::vector<std::vector<std::uint8_t>> pixels;
    for (;;) {
        auto frame = sampler->next(**reader, [] { return true; });
        ASSERT_TRUE(frame.has_value());
        if (!frame->has_value()) break;
        times.push_back(std::chrono::duration_cast<milliseconds>((*frame)->time).count());
        pixels.push_back((*frame)->pixels);
    }
    // The frame at 0.5 s covers the start; then 0.8, 1.1 and 1.4 s, relative to 0.55 s.
    EXPECT_EQ(times, (std::vector<long>{0, 250, 550, 850}));
    ASSERT_EQ(pixels.size(), 4u);
    // Frame 5 is the one at 500 ms and frame 14 the one at 1400 ms.
    EXPECT_EQ(pixels[0], frames[5].bgrx);
    EXPECT_EQ(pixels[3], frames[14].bgrx);

    EXPECT_FALSE(GifSegmentSampler::create(milliseconds(5), milliseconds(5), 4).has_value());
    EXPECT_FALSE(GifSegmentSampler::create(milliseconds(0), milliseconds(5), 16).has_value());
    auto cancelled = GifSegmentSampler::create(milliseconds(0), milliseconds(500), 4);
    // A callback that returns false ends the call with an error, not with the empty result that
    // marks the end of a segment.
    EXPECT_EQ(cancelled->next(**reader, [] { return false; }).error().message().en, "GIF conversion canceled");
}

}  // namespace
}  // namespace brivanta::recording
