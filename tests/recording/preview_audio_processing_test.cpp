/*
 * Checks how preview audio picks its working rate and how the processing chain turns mixed grid
 * frames into device frames. A grid rate is chosen from the playback rate, the device and the
 * finest source, and the plan then derives the effective rate from that grid. The last test builds
 * a chain and pulls blocks from a synthetic mix until it is drained, counting frames and following
 * the media time.
 */
#include "recording/preview_audio_processing.hpp"

#include <cmath>

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

using namespace std::chrono_literals;

// The grid is the device rate divided by the playback rate, rounded up, limited to the finest
// source, raised to at least 48,000 and then to a multiple of 4. In the last case 192,000 / 0.5 is
// 384,000, limited to 100,001 and rounded up to 100,004. The effective rate is grid × playback
// rate, here 50,002.
TEST(PreviewAudioProcessing, TheGridFollowsTheDeviceAndTheFinestSource) {
    struct Case {
        double rate;
        std::uint32_t device;
        std::uint32_t highest;
        std::uint32_t grid;
        std::uint32_t effective;
    };
    const Case cases[] = {
        {0.5, 48'000, 44'100, 48'000, 24'000},   // ceil(96,000) limited to 44,100, raised to 48,000
        {2.0, 96'000, 96'000, 48'000, 96'000},   // ceil(48,000)
        {0.75, 96'000, 96'000, 96'000, 72'000},  // ceil(128,000) limited to 96,000
        {1.5, 44'100, 48'000, 48'000, 72'000},   // ceil(29,400) raised to 48,000
        {0.5, 192'000, 100'001, 100'004, 50'002},  // rounded up to a multiple of 4
    };
    for (const Case& c : cases) {
        const auto grid = preview_grid_rate(false, true, c.rate, c.device, c.highest);
        ASSERT_TRUE(grid) << c.rate << " " << c.device;
        EXPECT_EQ(*grid, c.grid) << c.rate << " " << c.device;
        EXPECT_EQ(plan_preview_audio_processing(false, true, c.rate, *grid), c.effective);
    }
    // With pitch preserved the grid is fixed: the same 0.75 and 96,000 gave 96,000 above. The
    // effective rate then stays at the grid rate instead of being scaled by 0.75.
    EXPECT_EQ(preview_grid_rate(true, true, 0.75, 96'000, 96'000), kPreviewGridRate);
    EXPECT_EQ(plan_preview_audio_processing(true, false, 0.75, kPreviewGridRate), kPreviewGridRate);
}

TEST(PreviewAudioProcessing, RatesAndRatesOutOfRangeAreRefusedWithTheirMessages) {
    struct Case {
        bool pitch;
        bool processing;
        double rate;
        std::uint32_t device;
        const char* message;  // none: accepted
    };
    // The range from 0.5 to 2 binds only while processing is on, so 2.5 passes with both modes
    // off. A device rate of 7,000 is refused, not raised to 48,000.
    const Case cases[] = {
        {true, false, 1.1, 48'000, "Unsupported pitch-preserving playback rate"},
        {true, true, 0.75, 48'000, nullptr},
        {false, true, 2.5, 48'000, "This audio processing mode supports rates from 0.5 to 2"},
        {false, true, std::nan(""), 48'000, "This audio processing mode supports rates from 0.5 to 2"},
        {false, false, 2.5, 48'000, nullptr},
        {false, true, 1.0, 7'000, "Audio grid sample rate is out of range"},
    };
    for (const Case& c : cases) {
        const auto grid = preview_grid_rate(c.pitch, c.processing, c.rate, c.device, 48'000);
        if (c.message == nullptr) {
            EXPECT_TRUE(grid) << c.rate;
        } else {
            ASSERT_FALSE(grid) << c.rate;
            EXPECT_EQ(grid.error().message().en, c.message);
        }
    }
    EXPECT_EQ(plan_preview_audio_processing(true, false, 1.0, 44'100).error().message().en, "Unsupported audio processing grid");
    // 8,000 × 0.5 would be an effective rate of 4,000.
    EXPECT_EQ(plan_preview_audio_processing(false, true, 0.5, 8'000).error().message().en, "Effective audio sample rate is out of range");
}

// A mix of a falling ramp on the left and a rising one on the right, `frames` grid frames from 1 s.
class Ramp final : public PreviewMixInput {
public:
    explicit Ramp(std::uint64_t frames) : frames_(frames) {}
    core::Result<Mixed> mix_at(std::chrono::nanoseconds t) override {
        // Rounds to the nearest frame because grid times are rarely whole nanoseconds: frame 1
        // lies at 20,833.3 ns, and 20,833 ns would truncate to frame 0. A time half a frame or
        // more before 1 s turns into a huge unsigned index and so counts as finished.
        const auto index = static_cast<std::uint64_t>(std::llround(static_cast<double>((t - 1s).count()) * 48'000 / 1e9));
        if (index >= frames_) return Mixed{Outcome::finished, {}};
        return Mixed{Outcome::frame, {0.5f - 0.0001f * static_cast<float>(index), 0.0002f * static_cast<float>(index)}};
    }
    std::optional<std::chrono::nanoseconds> furthest_decoded_end() const override {
        return 1s + std::chrono::nanoseconds(frames_ * 1'000'000'000 / 48'000);
    }

private:
    std::uint64_t frames_;
};

TEST(PreviewAudioProcessing, TheChainRefusesRequestsOutOfRangeAndEndsAtTheSourcesEnd) {
    auto chain = PreviewAudioChain::build(false, true, 2.0, 48'000, 48'000, 1s);
    ASSERT_TRUE(chain && *chain);
    Ramp ramp(2'400);
    for (const std::size_t n : {std::size_t{0}, std::size_t{19'201}})
        EXPECT_EQ((*chain)->pull(ramp, n).error().message().en, "Audio processing output request is out of range");
    // 2,400 grid frames at rate 2 are 1,200 device frames, and never more than the sources decoded.
    std::size_t produced = 0;
    std::chrono::nanoseconds end{0};
    // 1,200 frames fit into three pulls of 480; the bound of 20 keeps a chain that never drains
    // from looping forever.
    for (int i = 0; i < 20; ++i) {
        auto pulled = (*chain)->pull(ramp, 480);
        ASSERT_TRUE(pulled && *pulled);
        // Counted before the check for the end, since the block that reports drained may still
        // carry frames.
        produced += (*pulled)->frames.size();
        end = (*pulled)->media_end;
        if ((*pulled)->drained) break;
    }
    EXPECT_EQ(produced, 1'200u);
    // The end is media time, not playing time: 2,400 frames at 48,000 are 50 ms of source,
    // although they play in 25 ms.
    EXPECT_EQ(end, 1s + 50ms);
    // With both modes off there is nothing to process, so building succeeds but holds no chain.
    EXPECT_FALSE(PreviewAudioChain::build(false, false, 2.0, 48'000, 48'000, 0s).value().has_value());
}

}  // namespace
}  // namespace brivanta::recording
