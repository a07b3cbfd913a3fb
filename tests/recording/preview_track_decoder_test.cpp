/*
 * Feeds prepared blocks of samples to a track decoder and asks for the stereo frame at given
 * times. The decoder fetches blocks as far as a time requires, interpolates between the
 * neighbouring frames, and answers silence before the first block and after the stream's end. Each
 * request also carries a check for superseded work, which can end it without a frame. The limits
 * on block size and frame time are tested on their own.
 */
#include "recording/preview_track_decoder.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "block_source_fixture.hpp"

namespace brivanta::recording {
namespace {

using namespace std::chrono_literals;

using testing::blocks;
using testing::kNever;

// An answer has two layers: an error, or no frame because the work was superseded. Either one
// fails the test here, and −9, which no sample has, keeps the comparison that follows from passing
// by chance.
StereoFrame at(PreviewTrackDecoder& decoder, double seconds) {
    auto sampled = decoder.sample(seconds, kNever);
    EXPECT_TRUE(sampled && *sampled);
    return sampled && *sampled ? **sampled : StereoFrame{-9, -9};
}

TEST(PreviewTrackDecoder, InterpolatesBetweenTheFramesAroundTheTime) {
    // 1 kHz stereo from 0.5 s: frames (0.1, −0.8), (0.5, 0.4), (−0.3, 0.2), then a joining block.
    auto decoder = *PreviewTrackDecoder::create(1'000, 2, blocks({{{0.1f, -0.8f, 0.5f, 0.4f, -0.3f, 0.2f}, 500ms},
                                                                  {{0.7f, 0.9f}, 503ms}}));
    EXPECT_EQ(at(decoder, 0.4), (StereoFrame{0, 0}));  // before the first block: silence
    // A frame lasts 1 ms, so 0.50025 s lies a quarter of the way from the first frame to the
    // second.
    const StereoFrame quarter = at(decoder, 0.50025);
    EXPECT_NEAR(quarter.left, 0.1 + 0.25 * (0.5 - 0.1), 1e-6);
    EXPECT_NEAR(quarter.right, -0.8 + 0.25 * (0.4 + 0.8), 1e-6);
    // Past the last frame of the first block the joining block's first frame is the neighbour.
    const StereoFrame joined = at(decoder, 0.5026);
    EXPECT_NEAR(joined.left, -0.3 + 0.6 * (0.7 + 0.3), 1e-6);
    EXPECT_NEAR(joined.right, 0.2 + 0.6 * (0.9 - 0.2), 1e-6);
    EXPECT_EQ(decoder.decoded_end(), 504ms);
    // After the end of the stream: silence.
    EXPECT_EQ(at(decoder, 0.6), (StereoFrame{0, 0}));
    EXPECT_TRUE(decoder.end_of_stream());
}

TEST(PreviewTrackDecoder, AGapIsNotInterpolatedAcrossAndMonoFeedsBothChannels) {
    // The second block starts two frame periods late: the first block's last frame is held.
    auto decoder = *PreviewTrackDecoder::create(1'000, 1, blocks({{{0.2f, 0.6f}, 0ms}, {{-1.0f}, 4ms}}));
    // The first block ends at 2 ms and the next starts at 4 ms. Interpolating towards −1.0 would
    // invent a slope across the gap.
    const StereoFrame held = at(decoder, 0.0015);
    EXPECT_NEAR(held.left, 0.6, 1e-6);
    EXPECT_NEAR(held.right, 0.6, 1e-6);
    // This time lies before the one asked for above and is still answered from the same block.
    EXPECT_NEAR(at(decoder, 0.0005).left, 0.4, 1e-6);
}

TEST(PreviewTrackDecoder, OverlongOrBrokenBlocksAreRefused) {
    struct Case {
        std::uint32_t channels;
        std::size_t samples;
        bool accepted;
    };
    // At 1 kHz, 2'000 frames are 2 s, the longest block accepted: 4'000 samples in stereo, 2'000
    // in mono. Three stereo samples are short enough but do not divide into whole frames, and are
    // refused with the same text.
    for (const Case c : {Case{2, 4'000, true}, Case{2, 4'001, false}, Case{1, 2'000, true}, Case{1, 2'001, false}, Case{2, 3, false}}) {
        auto decoder = *PreviewTrackDecoder::create(1'000, c.channels, blocks({{std::vector<float>(c.samples, 0.1f), 0ms}}));
        const auto decoded = decoder.decode_block();
        EXPECT_EQ(decoded.has_value(), c.accepted) << c.channels << " × " << c.samples;
        if (!decoded) {
            EXPECT_EQ(decoded.error().message().en, "Decoded audio exceeds the buffer limit");
        }
    }
    EXPECT_FALSE(PreviewTrackDecoder::create(48'000, 6, blocks({})));
}

TEST(PreviewTrackDecoder, ABlockWhoseTimeWasRoundedUpToTheNanosecondStillGivesItsFirstFrame) {
    // 3 frames at 48 kHz end at 62,500 ns; the next block's time, rounded, says 62,501 ns.
    auto decoder = *PreviewTrackDecoder::create(48'000, 1, blocks({{{0.1f, 0.2f, 0.3f}, 0ns}, {{0.7f, 0.9f}, 62'501ns}}));
    // The requested time is 1 ns before the block's stated start. A strict comparison would find
    // this block not yet begun and miss 0.7.
    const auto first = decoder.sample(3.0 / 48'000, kNever);
    ASSERT_TRUE(first && *first);
    EXPECT_NEAR((*first)->left, 0.7, 1e-3);
    // Well before a block is still silence.
    auto later = *PreviewTrackDecoder::create(48'000, 1, blocks({{{0.7f, 0.9f}, 1ms}}));
    // 0.1 ms early is almost five frame periods at 48 kHz, far more than rounding can explain.
    EXPECT_EQ(**later.sample(0.0009, kNever), StereoFrame{});
}

TEST(PreviewTrackDecoder, SupersededWorkAnswersNothing) {
    auto decoder = *PreviewTrackDecoder::create(1'000, 2, blocks({{{0.1f, 0.2f}, 0ms}}));
    // There is a frame at 0.0, so the empty answer comes from the check alone. It is a success
    // without a value, not an error.
    const auto nothing = decoder.sample(0.0, [] { return true; });
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->has_value());
}

TEST(PreviewTrackDecoder, FrameTimesAreExactAndBounded) {
    // 44'101 frames are 1 s and 1/44'100 s, or 22'675.7 ns, cut to whole nanoseconds.
    EXPECT_EQ(*source_frame_time(1s, 44'101, 44'100), 2s + 22'675ns);
    EXPECT_FALSE(source_frame_time(0s, 1, 0));
    // One more second would pass the largest 64-bit count, so there is no time to return.
    EXPECT_FALSE(source_frame_time(std::chrono::nanoseconds(std::numeric_limits<std::int64_t>::max() - 10), 1, 1));
    const auto big = std::numeric_limits<float>::max();
    // Two equal values at the float limit must not overflow on the way, and a NaN must give 0
    // instead of spreading into the mix.
    EXPECT_EQ(lerp_stereo_frame({big, std::numeric_limits<float>::quiet_NaN()}, {big, 0}, 0.5), (StereoFrame{big, 0}));
    EXPECT_EQ(lerp_stereo_frame({0.2f, -1}, {0.6f, 1}, 0.25), (StereoFrame{0.3f, -0.5f}));
}

}  // namespace
}  // namespace brivanta::recording
