/*
 * Checks how long an animation frame stays on screen and when the next one is due. A table runs
 * combinations of delay, waiting for the user, elapsed time and a forced advance through three
 * functions. A second test makes sure that a GIF frame's values reach the timing unchanged, since
 * the rules are applied only afterwards.
 */
#include "viewer/frame_timing.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace brivanta::viewer {
namespace {

TEST(FrameTiming, DelayAndDueRules) {
    // A frame's stored duration is 0.250 s in every row, so that a row using it and one using
    // the hundredths are told apart.
    struct Case {
        const char* what;
        std::uint16_t hundredths;
        bool untimed;
        std::optional<FrameDuration> delay;
        FrameDuration elapsed;
        bool force;
        bool due;
    };
    // Hundredths above zero win over the stored duration: 37 gives 0.37 s and 125 gives 1.25 s.
    // With zero the stored 0.25 s counts, unless the frame waits for the user, and then it has no
    // delay at all. Pairs one nanosecond apart show that a frame is due exactly when its delay is
    // reached. Forcing works only on frames that wait for the user; the others keep to their time.
    const Case cases[] = {
        {"hundredths, not yet", 37, false, FrameDuration{0, 370'000'000}, {0, 369'999'999}, false, false},
        {"hundredths, reached", 37, false, FrameDuration{0, 370'000'000}, {0, 370'000'000}, false, true},
        {"hundredths over a second", 125, false, FrameDuration{1, 250'000'000}, {1, 249'999'999}, false, false},
        {"forced without waiting for the user", 37, false, FrameDuration{0, 370'000'000}, {0, 10}, true, false},
        {"stored, not yet", 0, false, FrameDuration{0, 250'000'000}, {0, 249'999'999}, false, false},
        {"stored, reached", 0, false, FrameDuration{0, 250'000'000}, {0, 250'000'000}, false, true},
        {"waiting, never by time", 0, true, std::nullopt, {3'600, 0}, false, false},
        {"waiting, told to go on", 0, true, std::nullopt, {0, 0}, true, true},
        {"waiting with hundredths, by time", 50, true, FrameDuration{0, 500'000'000}, {0, 500'000'000}, false, true},
        {"waiting with hundredths, told early", 50, true, FrameDuration{0, 500'000'000}, {0, 1}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameTiming timing{0, 250'000'000, c.hundredths, c.untimed};
        EXPECT_EQ(frame_timing_delay(timing), c.delay);
        EXPECT_EQ(frame_timing_is_due(timing, c.elapsed, c.force), c.due);
        EXPECT_EQ(frame_timing_is_untimed(timing), c.untimed);
    }
}

TEST(FrameTiming, AGifFrameKeepsItsDelaySubstituteAndInputFlag) {
    image::GifAnimationFrame frame;
    // Both a delay and a substitute for zero are set, and both must be kept; choosing 0.07 s over
    // 0.1 s is not done here.
    frame.delay = 7;
    frame.zero_delay = {0, 100'000'000};
    frame.user_input = true;
    const FrameTiming timing = gif_frame_timing(frame);
    EXPECT_EQ(timing.hundredths, 7);
    EXPECT_EQ(timing.seconds, 0u);
    EXPECT_EQ(timing.nanoseconds, 100'000'000u);
    EXPECT_TRUE(timing.untimed);
}

}  // namespace
}  // namespace brivanta::viewer
