/*
 * Checks how a measured level becomes what the user sees: decibel text, a status line and a bar
 * with a fill and a colour. The level() helper builds one observation, and input_level_view turns
 * it, with a flag for whether the check is live, into the view. Samples that are not finite must
 * never reach the text or the bar.
 */
#include "recording/audio_input_level.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

using std::chrono::milliseconds;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

AudioLevelObservation level(milliseconds age, float left, float right) {
    AudioLevelObservation o;
    o.age = age;
    o.peak_left = left;
    o.peak_right = right;
    // At half the peak, the RMS reads about 6 dB lower, so swapped peak and RMS lines would be
    // noticed.
    o.rms_left = left / 2;
    o.rms_right = right / 2;
    o.frames = 960;
    return o;
}

// 0.99999 is about -0.00009 dB and must read "0.0", not "-0.0".
TEST(AudioInputLevel, DecibelsHaveOneDecimalAndSilenceIsMinusInfinity) {
    const std::pair<float, const char*> cases[] = {
        {1.0f, "0.0"}, {0.5f, "-6.0"}, {0.1f, "-20.0"}, {0.0f, "\u2212\u221E"}, {-0.5f, "\u2212\u221E"},
        {kNaN, "\u2212\u221E"}, {std::numeric_limits<float>::infinity(), "\u2212\u221E"}, {0.99999f, "0.0"}, {2.0f, "6.0"},
    };
    for (const auto& [linear, text] : cases) EXPECT_EQ(format_level_dbfs(linear), text) << linear;
}

// Input is stale from above 250 ms, so exactly 250 still counts as fresh. When the check is not
// live, age no longer matters. A NaN peak is not taken for zero.
TEST(AudioInputLevel, TheStatusLineSaysWhatTheLastPacketWas) {
    struct Case {
        AudioLevelObservation observation;
        bool live;
        const char* en;
    };
    auto silent = level(milliseconds(10), 0, 0);
    silent.silent = true;
    const Case cases[] = {
        {level(milliseconds(300), 0.5f, 0.2f), true, "Stale input (300 ms ago)"},
        {level(milliseconds(250), 0.5f, 0.2f), true, "Receiving input"},
        {silent, true, "Device supplied a silent packet"},
        {level(milliseconds(0), kNaN, 0), true, "Receiving input"},
        {level(milliseconds(0), 0, 0), true, "Input received; current level is zero"},
        {level(milliseconds(900), 0.5f, 0.2f), false, "Last input level"},
    };
    for (const Case& c : cases) EXPECT_EQ(input_level_view(c.observation, c.live).status.en, c.en);
    EXPECT_EQ(input_level_view(level(milliseconds(301), 1, 1), true).status.zh, "输入已过期（301 ms 前）");
}

TEST(AudioInputLevel, TheBarShowsTheLargerPeakInTheColourOfItsFreshness) {
    struct Case {
        AudioLevelObservation observation;
        bool live;
        double fill;
        LevelColour colour;
    };
    // The flag, not the peak, selects the clipping colour: 1.5 without it fills the bar but stays
    // accent. Muted wins over clipping once the check has ended.
    auto clipping = level(milliseconds(0), 1.0f, 0.25f);
    clipping.full_scale = true;
    const Case cases[] = {
        {level(milliseconds(0), 0.3f, 0.6f), true, 0.6, LevelColour::accent},
        {level(milliseconds(0), kNaN, 0.4f), true, 0.4, LevelColour::accent},
        {level(milliseconds(0), 0.4f, kNaN), true, 0.4, LevelColour::accent},
        {level(milliseconds(0), 1.5f, 0.2f), true, 1.0, LevelColour::accent},
        {clipping, true, 1.0, LevelColour::clipping},
        {clipping, false, 1.0, LevelColour::muted},
        {level(milliseconds(251), 0.7f, 0.1f), true, 0.7, LevelColour::muted},
    };
    for (const Case& c : cases) {
        const auto view = input_level_view(c.observation, c.live);
        EXPECT_NEAR(view.fill, c.fill, 1e-6);
        EXPECT_EQ(view.fill_colour, c.colour);
    }
    // The right peak 0.25 is -12.04 dB, and its RMS of 0.125 is -18.06 dB, shown as -18.1.
    const auto view = input_level_view(clipping, true);
    EXPECT_TRUE(view.clipping_warning);
    EXPECT_EQ(view.peak_line.en, "Peak L 0.0 / R -12.0 dBFS");
    EXPECT_EQ(view.rms_line.zh, "均方根 L -6.0 / R -18.1 dBFS");
}

}  // namespace
}  // namespace brivanta::recording
