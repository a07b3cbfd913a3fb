#include "recording/preview_audio_source_resample.hpp"


#include <gtest/gtest.h>

#include "block_source_fixture.hpp"

namespace brivanta::recording {
namespace {

using namespace std::chrono_literals;

using testing::blocks;
using testing::kNever;

// 24 kHz mono frames with uneven values.
std::vector<float> mono(std::size_t frames, int step) {
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i) out[i] = static_cast<float>(static_cast<int>(i) * step % 97 - 48) / 64.0f;
    return out;
}

// What a converter fed with the whole input in one piece gives, frame by frame.
std::vector<StereoFrame> converted_directly(const std::vector<StereoFrame>& input) {
    auto converter = *StereoResampler::create(24'000, 48'000, true);
    std::vector<StereoFrame> out;
    std::size_t fed = 0;
    for (int round = 0; round < 10'000; ++round) {
        auto block = *converter.pull(480);
        out.insert(out.end(), block.frames.begin(), block.frames.end());
        if (block.drained) break;
        if (!block.needs_input) continue;
        if (fed < input.size()) {
            fed += *converter.push(std::span(input).subspan(fed, std::min<std::size_t>(input.size() - fed, 480)));
        } else {
            EXPECT_TRUE(converter.finish());
        }
    }
    return out;
}

std::vector<StereoFrame> as_stereo(const std::vector<float>& samples) {
    std::vector<StereoFrame> out;
    for (const float s : samples) out.push_back({s, s});
    return out;
}

TEST(SourceResampler, BlocksWithAGapOrAnOverlapReachTheGridAsOneContinuousSignal) {
    // Block A: 1,000 frames from 0.1 s. Block B starts 48 frames after A ends (a gap of silence);
    // block C starts 20 frames before B ends (those 20 are skipped).
    const auto a = mono(1'000, 31);
    const auto b = mono(600, 17);
    const auto c = mono(300, 43);
    const auto b_time = 100ms + std::chrono::nanoseconds(1'048LL * 1'000'000'000 / 24'000);
    const auto c_time = b_time + std::chrono::nanoseconds(580LL * 1'000'000'000 / 24'000);
    auto decoder = *PreviewTrackDecoder::create(24'000, 1, blocks({{a, 100ms}, {b, b_time}, {c, c_time}}));
    auto sampler = *SourceResampler::create(24'000, 48'000, 1);
    ASSERT_TRUE(sampler.reset(0ms));

    std::vector<StereoFrame> whole = as_stereo(a);
    whole.insert(whole.end(), 48, StereoFrame{});
    const auto sb = as_stereo(b);
    whole.insert(whole.end(), sb.begin(), sb.end());
    const auto sc = as_stereo(c);
    whole.insert(whole.end(), sc.begin() + 20, sc.end());
    const auto expected = converted_directly(whole);
    ASSERT_EQ(expected.size(), whole.size() * 2);

    // Before the first block: silence.
    EXPECT_EQ(sampler.sample(decoder, 0.05, kNever).value(), StereoFrame{});
    for (std::size_t k = 0; k < expected.size(); k += 21) {  // whole nanoseconds: exactly on the grid
        const double t = 0.1 + static_cast<double>(k) / 48'000 + 1e-10;
        const auto got = sampler.sample(decoder, t, kNever);
        ASSERT_TRUE(got && *got) << k;
        ASSERT_NEAR((*got)->left, expected[k].left, 1e-5) << k;
        ASSERT_NEAR((*got)->right, expected[k].right, 1e-5) << k;
    }
    // After the end: silence; the source's decoded end is what was consumed.
    EXPECT_EQ(sampler.sample(decoder, 0.3, kNever).value(), StereoFrame{});
    EXPECT_EQ(decoder.decoded_end(), c_time + std::chrono::nanoseconds(300LL * 1'000'000'000 / 24'000));
    // Going back is refused.
    EXPECT_EQ(sampler.sample(decoder, 0.2, kNever).error().message().en, "Source audio sampling time moved backward");
}

TEST(SourceResampler, ARequestBeforeTheStartOrSupersededWorkGivesNoFrame) {
    auto decoder = *PreviewTrackDecoder::create(24'000, 2, blocks({{{0.5f, -0.5f}, 2s}}));
    auto sampler = *SourceResampler::create(24'000, 48'000, 2);
    ASSERT_TRUE(sampler.reset(1s));
    EXPECT_EQ(sampler.sample(decoder, 0.5, kNever).error().message().en, "Source audio sampling time moved backward");
    EXPECT_EQ(sampler.sample(decoder, -1.0, kNever).error().message().en, "Invalid audio media time");
    const auto superseded = sampler.sample(decoder, 1.5, [] { return true; });
    ASSERT_TRUE(superseded);
    EXPECT_FALSE(*superseded);
    EXPECT_FALSE(SourceResampler::create(24'000, 48'000, 3));
}

}  // namespace
}  // namespace brivanta::recording
