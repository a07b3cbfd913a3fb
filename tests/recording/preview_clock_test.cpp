/*
 * Checks how device readings become a media position. A clock is anchored to a generation, a media
 * time, a rate and a first reading of device ticks and observation time; each later reading moves
 * it, and a position can be extrapolated between readings. The position is the anchor plus the
 * ticks since then, divided by the frequency and multiplied by the rate, and it stops at the end
 * of what was queued. Pausing and ending hold until a restart with a new generation, and readings
 * that contradict the clock come back as errors.
 */
#include "recording/preview_clock.hpp"

#include <limits>

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

using namespace std::chrono_literals;
using S = PreviewClockState;
using E = PreviewClockError;

constexpr std::uint64_t kHz = 48'000;        // device ticks per second
constexpr std::uint64_t kSecond = 10'000'000;  // observation units per second

// At 1.5× from 10 s, with the device at tick 1,000 at observation time 5 s.
PreviewClock clock_at_10s() {
    // The clock is returned by value, so each caller changes its own. Tests give ticks as 1'000
    // plus the ticks played, because only the distance from the anchor counts.
    auto clock = PreviewClock::create(7, 10s, kHz, 1.5, {1'000, 5 * kSecond});
    EXPECT_TRUE(clock);
    return *clock;
}

TEST(PreviewClock, TheDevicesTicksBecomeMediaTimeAtTheRateButNeverPastTheQueuedEnd) {
    auto clock = clock_at_10s();
    // Half a second of device play is three quarters of a second of media at 1.5×.
    const auto played = clock.observe(12s, 7, {1'000 + 24'000, 5 * kSecond + kSecond / 2}, S::playing);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->position, 10'750ms);
    EXPECT_EQ(played->remaining, 1'250ms);
    EXPECT_EQ(played->state, S::playing);
    EXPECT_TRUE(played->more_queued);
    // Extrapolated 0.2 s later: 0.3 s of media more; much later: the queued end, nothing more queued.
    const auto soon = clock.position_at(7, 5 * kSecond + 7 * kSecond / 10);
    EXPECT_EQ(soon->position, 11'050ms);
    // 3.5 s after the last reading would be 5.25 s of media, or 16 s, so the queued end of 12 s
    // limits it.
    const auto late = clock.position_at(7, 9 * kSecond);
    EXPECT_EQ(late->position, 12s);
    EXPECT_FALSE(late->more_queued);
    EXPECT_EQ(late->remaining, 0ns);
    // The device far ahead of what was queued still reads as the queued end.
    const auto ahead = clock.observe(12s, 7, {1'000 + 10 * kHz, 6 * kSecond}, S::playing);
    EXPECT_EQ(ahead->position, 12s);
}

TEST(PreviewClock, PlayingStaysStartingUntilTheDeviceMoves) {
    auto clock = clock_at_10s();
    const auto first = clock.observe(11s, 7, {1'000, 5 * kSecond + 100}, S::playing);
    EXPECT_EQ(first->state, S::starting);
    EXPECT_EQ(first->position, 10s);
    // Not extrapolated before the device has moved.
    EXPECT_EQ(clock.position_at(7, 8 * kSecond)->position, 10s);
    // A single tick beyond the anchor is enough to count as moving.
    const auto moved = clock.observe(11s, 7, {1'001, 5 * kSecond + 200}, S::playing);
    EXPECT_EQ(moved->state, S::playing);
}

TEST(PreviewClock, APauseHoldsThePositionUntilARestart) {
    auto clock = clock_at_10s();
    ASSERT_TRUE(clock.observe(12s, 7, {1'000 + 4'800, 5 * kSecond + kSecond / 10}, S::paused));
    EXPECT_EQ(clock.state(), S::paused);
    // The first pause fixed 0.1 s × 1.5 = 0.15 s. The further ticks would give 11.5 s, but they
    // are ignored, and the rest of the queue no longer counts as queued.
    const auto held = clock.observe(12s, 7, {1'000 + 48'000, 7 * kSecond}, S::paused);
    EXPECT_EQ(held->position, 10'150ms);
    EXPECT_FALSE(held->more_queued);
    EXPECT_EQ(clock.observe(12s, 7, {1'000 + 48'000, 7 * kSecond}, S::playing).error(), E::resume_without_restart);
    // A restart anchors a new generation where playback resumes.
    EXPECT_EQ(clock.restart(7, 10'150ms, 1.0, {60'000, 8 * kSecond}).error(), E::stale_generation);
    ASSERT_TRUE(clock.restart(8, 10'150ms, 1.0, {60'000, 8 * kSecond}));
    EXPECT_EQ(clock.state(), S::starting);
    // From the new anchor, 24'000 ticks are 0.5 s, now at rate 1.0, so 10.15 s becomes 10.65 s.
    EXPECT_EQ(clock.observe(11s, 8, {60'000 + 24'000, 9 * kSecond}, S::playing)->position, 10'650ms);
}

TEST(PreviewClock, TheEndComesOnlyOnceEverythingWasPlayed) {
    auto clock = clock_at_10s();
    // 4'800 ticks reach only 10.15 s of the queued 10.3 s, so an end is refused. The same reading
    // is then accepted as draining, which makes no claim that everything was played.
    EXPECT_EQ(clock.observe(10'300ms, 7, {1'000 + 4'800, 5 * kSecond + 1}, S::ended).error(), E::end_not_played);
    const auto draining = clock.observe(10'300ms, 7, {1'000 + 4'800, 5 * kSecond + 1}, S::draining);
    EXPECT_EQ(draining->position, 10'150ms);
    EXPECT_EQ(draining->state, S::draining);
    // 9'600 ticks are 0.2 s × 1.5 = 0.3 s, exactly the queued end, and draining turns into ended
    // by itself. The observation times lie one unit apart, so the position plainly comes from the
    // ticks.
    const auto ended = clock.observe(10'300ms, 7, {1'000 + 9'600, 5 * kSecond + 2}, S::draining);
    EXPECT_EQ(ended->position, 10'300ms);
    EXPECT_EQ(ended->state, S::ended);
    EXPECT_TRUE(clock.observe(10'300ms, 7, {1'000 + 9'700, 5 * kSecond + 3}, S::ended));
    EXPECT_EQ(clock.observe(10'300ms, 7, {1'000 + 9'700, 5 * kSecond + 4}, S::playing).error(), E::resume_without_restart);
    // Queuing more after the end does not revive the clock either.
    EXPECT_EQ(clock.observe(10'400ms, 7, {1'000 + 9'700, 5 * kSecond + 4}, S::draining).error(), E::resume_without_restart);
}

TEST(PreviewClock, ReadingsThatGoBackOrBelongToAnotherGenerationAreRefused) {
    struct Case {
        std::chrono::nanoseconds queued_end;
        std::uint64_t generation;
        DeviceReading reading;
        E error;
    };
    // Each case breaks one rule against the anchor and keeps the others: generation 7, 5 s of
    // observation time, tick 1'000 and media time 10 s. A fresh clock per case keeps one refusal
    // from affecting the next.
    const Case cases[] = {
        {12s, 6, {2'000, 6 * kSecond}, E::stale_generation},
        {12s, 7, {2'000, 4 * kSecond}, E::observation_time_back},
        {12s, 7, {999, 6 * kSecond}, E::device_position_back},
        {9s, 7, {2'000, 6 * kSecond}, E::queued_end_back},
    };
    for (const Case& c : cases) {
        auto clock = clock_at_10s();
        EXPECT_EQ(clock.observe(c.queued_end, c.generation, c.reading, S::playing).error(), c.error);
    }
    EXPECT_EQ(clock_at_10s().position_at(8, 6 * kSecond).error(), E::stale_generation);
    EXPECT_EQ(preview_clock_error_text(E::end_not_played), "设备尚未确认播放完音频队列");
}

TEST(PreviewClock, AClockNeedsATickingDeviceAndAPositiveRate) {
    EXPECT_EQ(PreviewClock::create(1, 0s, 0, 1.0, {}).error(), E::zero_frequency);
    // A NaN compares false with everything, so a check for rates of zero or less would not catch
    // it.
    for (const double rate : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(PreviewClock::create(1, 0s, kHz, rate, {}).error(), E::bad_rate) << rate;
}

TEST(PreviewClock, AnAdvanceBeyondAnyDurationIsTheCap) {
    EXPECT_EQ(scaled_media_advance(96'000, kHz, 0.5, 5s), 1s);
    EXPECT_EQ(scaled_media_advance(96'000, kHz, 4.0, 5s), 5s);
    // This product is far beyond what 64-bit nanoseconds can hold, so the cap has to apply without
    // the value ever being converted to a duration.
    EXPECT_EQ(scaled_media_advance(std::numeric_limits<std::uint64_t>::max(), 1, 4.0, 3s), 3s);
}

}  // namespace
}  // namespace brivanta::recording
