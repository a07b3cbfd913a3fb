/*
 * Checks the stereo sample-rate converter in its two modes, linear interpolation and a
 * windowed-sinc filter, against values worked out here and against its own output under other
 * slicing. A converter is used as a stream: push input, pull blocks, call finish after the last
 * input, and go on pulling until a block says it is drained. The convert() helper runs that cycle,
 * so the tests on sound quality compare whole outputs, while the later ones call push and pull
 * directly to pin down limits and states.
 */
#include "recording/audio_resample_quality.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

// The left channel a tone, the right a slower one of another level, so that channels, frames and
// their order all matter.
std::vector<StereoFrame> tone(std::size_t frames, double hz, std::uint32_t rate) {
    std::vector<StereoFrame> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = 2 * std::numbers::pi * static_cast<double>(i) / rate;
        out[i] = {static_cast<float>(0.8 * std::sin(hz * t)), static_cast<float>(0.3 * std::cos(hz / 3 * t) + 0.1)};
    }
    return out;
}

// Pushes in slices of `slice` and pulls blocks of `block` as the converter asks, then drains.
std::vector<StereoFrame> convert(StereoResampler& resampler, const std::vector<StereoFrame>& input, std::size_t slice = 4'800,
                                 std::size_t block = 4'800) {
    std::vector<StereoFrame> out;
    std::size_t at = 0;
    // The bound turns a converter that never reports drained into a failed comparison instead of a
    // test that hangs.
    for (int guard = 0; guard < 1'000'000; ++guard) {
        if (at < input.size()) {
            const auto taken = resampler.push(std::span(input).subspan(at, std::min(slice, input.size() - at)));
            EXPECT_TRUE(taken);
            // A push may take fewer frames than it was offered when the queue is full, so the
            // position moves by what was taken and the rest is offered again after the next pull.
            at += *taken;
            if (at == input.size()) {
                EXPECT_TRUE(resampler.finish());
            }
        } else if (input.empty()) {
            // Empty input never reaches the finish above, and without one no block would be
            // drained. Later rounds may call it again, which is allowed.
            EXPECT_TRUE(resampler.finish());
        }
        const auto pulled = resampler.pull(block);
        EXPECT_TRUE(pulled);
        // Blocks must join without gap or overlap: each one starts at the number of frames already
        // received.
        EXPECT_EQ(pulled->first_frame, out.size());
        out.insert(out.end(), pulled->frames.begin(), pulled->frames.end());
        if (pulled->drained) break;
    }
    return out;
}

StereoResampler make(std::uint32_t in, std::uint32_t out, bool quality) {
    auto made = StereoResampler::create(in, out, quality);
    // EXPECT is used because ASSERT returns without a value and so only compiles in void
    // functions.
    EXPECT_TRUE(made);
    return std::move(*made);
}

// Amplitude of `hz` in the left channel, away from the edges (a single-bin Fourier sum).
double left_amplitude(const std::vector<StereoFrame>& frames, double hz, std::uint32_t rate) {
    double re = 0, im = 0;
    // The input needs more than 4,000 frames, or the unsigned subtraction would wrap or the range
    // be empty. The shortest output measured here has 16,000.
    const std::size_t from = 2'000, to = frames.size() - 2'000;
    for (std::size_t i = from; i < to; ++i) {
        const double t = 2 * std::numbers::pi * hz * static_cast<double>(i) / rate;
        re += frames[i].left * std::cos(t);
        im += frames[i].left * std::sin(t);
    }
    // A sine of amplitude A over N frames sums to about A × N / 2 against its own frequency, so
    // the factor 2 / N gives A back.
    return 2 * std::hypot(re, im) / static_cast<double>(to - from);
}

// Both limits are themselves allowed, in either direction and either mode. Reconfiguring applies
// the same check as creating.
TEST(StereoResampler, RatesOutsideEightTo384KilohertzAreRefused) {
    struct Case {
        std::uint32_t in, out;
        bool accepted;
    };
    for (const Case c : {Case{8'000, 384'000, true}, Case{384'000, 8'000, true}, Case{7'999, 48'000, false},
                         Case{48'000, 384'001, false}, Case{0, 48'000, false}}) {
        for (const bool quality : {false, true}) {
            const auto made = StereoResampler::create(c.in, c.out, quality);
            EXPECT_EQ(made.has_value(), c.accepted) << c.in << " → " << c.out;
            if (!made) {
                EXPECT_EQ(made.error().message().en, "Resampler rates must be 8–384 kHz");
            }
        }
    }
    auto resampler = make(44'100, 48'000, true);
    const auto refused = resampler.reconfigure(48'000, 7'999, true);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "重采样采样率必须为 8–384 kHz");
}

TEST(StereoResampler, EqualRatesCopyWhateverTheQualitySwitch) {
    // 10,007 is a multiple of neither the slice of 1,000 nor the block of 333, so the last push
    // and the last pull are both partial.
    const auto input = tone(10'007, 440, 48'000);
    for (const bool quality : {false, true}) {
        auto resampler = make(48'000, 48'000, quality);
        EXPECT_EQ(convert(resampler, input, 1'000, 333), input);
    }
}

TEST(StereoResampler, LinearModeInterpolatesBetweenNeighbours) {
    // 8 kHz → 12 kHz: output frame f sits at input position 2f/3.
    const std::vector<StereoFrame> input{{0.9f, -0.3f}, {-0.6f, 0.75f}, {0.3f, 0.15f}};
    auto resampler = make(8'000, 12'000, false);
    const auto out = convert(resampler, input);
    ASSERT_EQ(out.size(), 5u);  // 3 × 1.5 = 4.5, rounded half up
    // Past the last frame both neighbours are frame 2, so the output at 8/3 is simply that frame.
    // At 2/3 the left value is 0.9 × 1/3 - 0.6 × 2/3 = -0.1.
    const auto mix = [&](int m, double a, bool left) {
        const auto at = [&](int k) { const auto& f = input[static_cast<std::size_t>(std::min(k, 2))]; return left ? f.left : f.right; };
        return static_cast<float>(at(m) * (1 - a) + at(m + 1) * a);
    };
    const double positions[] = {0, 2.0 / 3, 4.0 / 3, 2, 8.0 / 3};
    for (std::size_t f = 0; f < out.size(); ++f) {
        const int m = static_cast<int>(std::floor(positions[f] + 1e-9));
        const double a = positions[f] - m;
        EXPECT_NEAR(out[f].left, mix(m, a, true), 1e-6) << f;
        EXPECT_NEAR(out[f].right, mix(m, a, false), 1e-6) << f;
    }
}

TEST(StereoResampler, FilterOutputIsTheWindowedSincOfTheNeighbourhood) {
    // 16 kHz → 32 kHz puts every output exactly on phase 0 or phase 512, so the expected value can
    // be summed directly from the windowed sinc at offsets h = j − 31 − phase / 1024.
    const auto input = tone(300, 1'900, 16'000);
    auto resampler = make(16'000, 32'000, true);
    const auto out = convert(resampler, input, 37, 11);
    ASSERT_EQ(out.size(), 600u);
    const double fc = 0.47;
    const auto expected = [&](std::size_t f, bool left) {
        const double frac = f % 2 == 0 ? 0.0 : 0.5;
        const auto m = static_cast<long>(f / 2);
        double sum = 0, weight = 0;
        for (int j = 0; j < 64; ++j) {
            const double h = j - 31 - frac;
            // With frac 0 the last tap has h = 63 - 31 = 32, where the window has fallen to zero;
            // with frac 0.5 the offsets run from -31.5 to 31.5 and none is skipped.
            if (std::abs(h) >= 32) continue;
            const double w = (1 + std::cos(std::numbers::pi * h / 32)) / 2;
            // At h = 0 the quotient would be 0 / 0; its limit is 2 × fc.
            const double s = h == 0 ? 2 * fc : std::sin(2 * std::numbers::pi * fc * h) / (std::numbers::pi * h);
            // Taps beyond either end read the first or last of the 300 frames, the edge rule that
            // the converter follows.
            const long k = std::clamp<long>(m - 31 + j, 0, 299);
            const auto& x = input[static_cast<std::size_t>(k)];
            sum += w * s * (left ? x.left : x.right);
            weight += w * s;
        }
        // Dividing by the sum of the weights gives constant input a gain of exactly one at either
        // phase.
        return sum / weight;
    };
    // Output 62 has m = 31, the first whose taps all start inside the input; 61 still repeats the
    // first frame, and 598 and 599 lean on the last one.
    for (const std::size_t f : {0u, 1u, 2u, 61u, 62u, 63u, 300u, 301u, 598u, 599u}) {
        EXPECT_NEAR(out[f].left, expected(f, true), 2e-6) << f;
        EXPECT_NEAR(out[f].right, expected(f, false), 2e-6) << f;
    }
}

TEST(StereoResampler, TheEdgesRepeatTheFirstAndLastFrames) {
    // 1,000 frames at 44.1 kHz give round-half-up(1000 × 48000 / 44100) = 1088 frames at 48 kHz;
    // constant input comes out constant right up to both ends, with no fade from silence.
    const std::vector<StereoFrame> input(1'000, StereoFrame{0.5f, -0.25f});
    for (const bool quality : {false, true}) {
        auto resampler = make(44'100, 48'000, quality);
        const auto out = convert(resampler, input);
        ASSERT_EQ(out.size(), 1'088u);
        for (const std::size_t f : {0u, 1u, 30u, 544u, 1'060u, 1'087u}) {
            EXPECT_NEAR(out[f].left, 0.5f, 1e-6) << f;
            EXPECT_NEAR(out[f].right, -0.25f, 1e-6) << f;
        }
    }
}

TEST(StereoResampler, TheFilterKeepsTheBandAndRemovesWhatWouldAlias) {
    // 12 kHz lies above the Nyquist frequency of 16 kHz: interpolation folds it to 4 kHz, the
    // filter must not.
    const auto high = tone(48'000, 12'000, 48'000);
    auto filtered = make(48'000, 16'000, true);
    auto linear = make(48'000, 16'000, false);
    const auto with_filter = convert(filtered, high);
    const auto interpolated = convert(linear, high);
    EXPECT_LT(left_amplitude(with_filter, 4'000, 16'000), 0.8 * 0.01);
    // At 3:1 the linear positions fall on whole frames, so it merely keeps every third frame and
    // the alias arrives at almost the full 0.8.
    EXPECT_GT(left_amplitude(interpolated, 4'000, 16'000), 0.8 * 0.2);
    // A tone well inside the band keeps its level.
    const auto low = tone(44'100, 1'000, 44'100);
    auto up = make(44'100, 48'000, true);
    EXPECT_NEAR(left_amplitude(convert(up, low), 1'000, 48'000), 0.8, 0.8 * 0.01);
}

TEST(StereoResampler, StreamingInSmallPiecesGivesTheSameOutputAsOnePass) {
    // The queue is trimmed after every pull; trimming a frame still needed would change the output.
    const auto input = tone(20'000, 3'000, 44'100);
    for (const bool quality : {false, true}) {
        auto whole = make(44'100, 48'000, quality);
        auto pieces = make(44'100, 48'000, quality);
        // Comparison is exact. Each round pushes 7 frames while 5 outputs use up about 4.6, so the
        // queue also grows during the run and is emptied only after the finish.
        EXPECT_EQ(convert(pieces, input, 7, 5), convert(whole, input)) << quality;
    }
}

// One call takes at most 4,800 frames and the queue holds 12,000: after 4,800 + 4,200 only 3,000
// fit. A full queue is a success that takes 0 frames, so callers must look at the count and not
// only at the error.
TEST(StereoResampler, PushesAreBoundedByTheCallAndTheQueue) {
    auto resampler = make(44'100, 48'000, true);
    const std::vector<StereoFrame> many(10'000);
    EXPECT_EQ(*resampler.push(many), 4'800u);
    EXPECT_EQ(*resampler.push(std::span(many).first(4'200)), 4'200u);
    EXPECT_EQ(*resampler.push(many), 3'000u);
    EXPECT_EQ(*resampler.push(many), 0u);
    EXPECT_EQ(*resampler.push({}), 0u);
}

TEST(StereoResampler, PullsTellWhenInputIsNeededAndWhenAllIsOut) {
    auto resampler = make(44'100, 48'000, true);
    const auto empty = resampler.pull(100);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->frames.empty());
    EXPECT_TRUE(empty->needs_input);
    EXPECT_FALSE(empty->drained);

    const auto input = tone(100, 440, 44'100);
    ASSERT_EQ(*resampler.push(input), 100u);
    // The filter looks 32 frames ahead, so only the output up to input position 67 can be made;
    // the whole take is round-half-up(100 × 48000 / 44100) = 109 frames.
    const auto early = resampler.pull(4'800);
    // Output 74 sits at 67.99 and needs frames up to 67 + 32 = 99, the last one pushed; output 75
    // sits at 68.91 and would need frame 100.
    EXPECT_EQ(early->frames.size(), 75u);  // outputs 0..74 have m = floor(f × 44100 / 48000) ≤ 67
    EXPECT_TRUE(early->needs_input);
    ASSERT_TRUE(resampler.finish());
    // A second finish is harmless. Ending the input lets the last frame stand in for those the
    // filter still looks for, which frees the remaining 34 outputs.
    ASSERT_TRUE(resampler.finish());
    const auto rest = resampler.pull(4'800);
    EXPECT_EQ(rest->first_frame, 75u);
    EXPECT_EQ(rest->frames.size(), 109u - 75u);
    EXPECT_FALSE(rest->needs_input);
    EXPECT_TRUE(rest->drained);
    // Pulling past the end is no error and keeps reporting drained, whereas pushing after the
    // finish is refused.
    const auto after = resampler.pull(1);
    EXPECT_TRUE(after->frames.empty());
    EXPECT_TRUE(after->drained);
    const auto late = resampler.push(input);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message().en, "Resampler input is already finished");
}

TEST(StereoResampler, OutputRequestsOutsideOneTo4800AreRefused) {
    auto resampler = make(44'100, 48'000, false);
    for (const std::size_t frames : {0u, 4'801u}) {
        const auto refused = resampler.pull(frames);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, "Resampler output request is out of range");
    }
    // The largest request works on an empty converter, and the refused ones before it left it
    // usable.
    EXPECT_TRUE(resampler.pull(4'800));
}

TEST(StereoResampler, UnusableSamplesCountAsSilence) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto input = tone(500, 2'000, 32'000);
    auto zeroed = input;
    // The first and last frames matter most, since the edges repeat them. A NaN that got through
    // would also fail the comparison, as it equals nothing, itself included.
    input[0] = {nan, -inf};
    input[250] = {inf, nan};
    input[499] = {nan, nan};
    zeroed[0] = zeroed[250] = zeroed[499] = {0, 0};
    for (const bool quality : {false, true}) {
        auto dirty = make(32'000, 48'000, quality);
        auto clean = make(32'000, 48'000, quality);
        EXPECT_EQ(convert(dirty, input), convert(clean, zeroed)) << quality;
    }
}

// The 2,000 queued frames, the finished state and the output count must all go. The final
// comparison with a new converter would show any frame left over from before.
TEST(StereoResampler, ReconfiguringStartsOverEmpty) {
    auto resampler = make(44'100, 48'000, true);
    const auto input = tone(2'000, 440, 44'100);
    ASSERT_EQ(*resampler.push(input), 2'000u);
    ASSERT_TRUE(resampler.finish());
    ASSERT_TRUE(resampler.reconfigure(48'000, 44'100, true));
    const auto fresh = resampler.pull(10);
    EXPECT_EQ(fresh->first_frame, 0u);
    EXPECT_TRUE(fresh->frames.empty());
    EXPECT_TRUE(fresh->needs_input);
    EXPECT_FALSE(fresh->drained);
    auto other = make(48'000, 44'100, true);
    EXPECT_EQ(convert(resampler, input), convert(other, input));
}

}  // namespace
}  // namespace brivanta::recording
