#include "recording/audio_time_stretch.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

// 440 Hz on the left and, half as loud and shifted in phase, on the right, at 48 kHz.
std::vector<StereoFrame> tone(std::size_t frames) {
    std::vector<StereoFrame> out(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = 2 * std::numbers::pi * 440.0 * static_cast<double>(i) / 48'000.0;
        out[i] = {static_cast<float>(0.8 * std::sin(t)), static_cast<float>(0.4 * std::sin(t + 1.0))};
    }
    return out;
}

// Pushes everything, ends the input and pulls until drained, as a player would.
std::vector<StereoFrame> stretch(double rate, const std::vector<StereoFrame>& input) {
    auto stretcher = TimeStretcher::create(rate);
    EXPECT_TRUE(stretcher);
    std::vector<StereoFrame> out;
    std::size_t at = 0;
    for (int guard = 0; guard < 100'000; ++guard) {
        if (at < input.size()) {
            const auto taken = stretcher->push(std::span(input).subspan(at));
            EXPECT_TRUE(taken);
            at += *taken;
            if (at == input.size()) {
                EXPECT_TRUE(stretcher->finish());
            }
        }
        const auto block = stretcher->pull(4'800);
        EXPECT_TRUE(block);
        EXPECT_EQ(block->first_frame, out.size());
        out.insert(out.end(), block->frames.begin(), block->frames.end());
        if (block->drained) break;
    }
    return out;
}

// Rising zero crossings of the left channel per second of output, away from the first hop.
double left_frequency(const std::vector<StereoFrame>& frames) {
    int rising = 0;
    const std::size_t from = 4'800, to = frames.size() - 4'800;
    for (std::size_t i = from + 1; i < to; ++i) rising += frames[i - 1].left < 0 && frames[i].left >= 0;
    return rising * 48'000.0 / static_cast<double>(to - from - 1);
}

double rms(const std::vector<StereoFrame>& frames, bool left) {
    double sum = 0;
    for (const auto& f : frames) sum += left ? double{f.left} * f.left : double{f.right} * f.right;
    return std::sqrt(sum / static_cast<double>(frames.size()));
}

TEST(TimeStretch, OnlyTheOfferedRatesAreAccepted) {
    for (double rate : {0.5, 0.75, 1.0, 1.25, 1.5, 2.0}) EXPECT_TRUE(TimeStretcher::create(rate)) << rate;
    for (double rate : {1.1, 0.5000001, 0.0, -1.0}) {
        const auto refused = TimeStretcher::create(rate);
        ASSERT_FALSE(refused) << rate;
        EXPECT_EQ(refused.error().message().en, "Unsupported pitch-preserving playback rate");
    }
}

// The output lasts the input's length divided by the rate, and the tone keeps its pitch and its
// channels' balance: a plain speed-up would double the frequency at rate 2.
TEST(TimeStretch, TheLengthFollowsTheRateAndThePitchStays) {
    const auto input = tone(96'000);
    struct Case {
        double rate;
        std::size_t frames;
    };
    for (const Case c : {Case{2.0, 48'000}, Case{0.5, 192'000}, Case{1.5, 64'000}, Case{0.75, 128'000}}) {
        const auto out = stretch(c.rate, input);
        ASSERT_EQ(out.size(), c.frames) << c.rate;
        EXPECT_NEAR(left_frequency(out), 440.0, 440.0 * 0.03) << c.rate;
        EXPECT_NEAR(rms(out, false) / rms(out, true), 0.5, 0.05) << c.rate;
    }
}

TEST(TimeStretch, RateOneCopiesAndUnusableSamplesBecomeSilence) {
    auto input = tone(3'000);
    input[7] = {std::nanf(""), INFINITY};
    const auto out = stretch(1.0, input);
    ASSERT_EQ(out.size(), input.size());
    EXPECT_EQ(out[7], (StereoFrame{0, 0}));
    input[7] = {0, 0};
    EXPECT_EQ(out, input);
}

TEST(TimeStretch, TheFirstHopWaitsForTwoHopsOfInputAndRequestsAreBounded) {
    auto stretcher = TimeStretcher::create(1.5);
    ASSERT_TRUE(stretcher);
    const auto input = tone(960);
    ASSERT_EQ(*stretcher->push(std::span(input).first(959)), 959u);
    auto block = stretcher->pull(100);
    ASSERT_TRUE(block);
    EXPECT_TRUE(block->frames.empty());
    EXPECT_TRUE(block->needs_input);
    ASSERT_EQ(*stretcher->push(std::span(input).last(1)), 1u);
    block = stretcher->pull(100);
    ASSERT_TRUE(block);
    ASSERT_EQ(block->frames.size(), 100u);
    EXPECT_EQ(block->frames[99], input[99]);  // the first hop is the input as it is

    for (std::size_t bad : {std::size_t{0}, std::size_t{4'801}}) {
        const auto refused = stretcher->pull(bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().en, "Time-stretch output request is out of range");
    }
    const auto many = tone(20'000);
    EXPECT_EQ(*stretcher->push(many), 4'800u);
    ASSERT_TRUE(stretcher->finish());
    const auto late = stretcher->push(many);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().message().en, "Time-stretch input is already finished");
}

}  // namespace
}  // namespace brivanta::recording
