/*
 * Drives RecordingClock with made-up instants instead of real waiting, then checks how an active
 * time maps to a frame slot.
 */
#include "recording/recording_clock.hpp"

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(RecordingClock, ActiveTimeLeavesOutEveryPausedSpan) {
    const RecordingClock::Instant t0{std::chrono::seconds(100)};
    RecordingClock clock;
    // A clock that has not been started reads zero, whatever the instant.
    EXPECT_EQ(clock.active_at(t0 + milliseconds(500)), nanoseconds(0));
    clock.start(t0);
    clock.set_paused(true, t0 + milliseconds(1300));
    // A second pause does not move the pause instant.
    clock.set_paused(true, t0 + milliseconds(1600));
    EXPECT_TRUE(clock.paused());
    EXPECT_EQ(clock.active_at(t0 + milliseconds(1900)), milliseconds(1300));
    clock.set_paused(false, t0 + milliseconds(2000));
    clock.set_paused(false, t0 + milliseconds(2100));
    // The pause ran from 1300 to 2000, so 2500 - 700 = 1800. The repeated resume at 2100 must not
    // lengthen it.
    EXPECT_EQ(clock.active_at(t0 + milliseconds(2500)), milliseconds(1800));
    clock.set_paused(true, t0 + milliseconds(3000));
    clock.set_paused(false, t0 + milliseconds(3250));
    // Pauses add up: 4000 - 700 - 250 = 3050.
    EXPECT_EQ(clock.active_at(t0 + milliseconds(4000)), milliseconds(3050));
}

TEST(RecordingClock, FrameSlotsFollowTheRate) {
    struct Case {
        std::int64_t active_ns;
        std::uint32_t fps;
        std::int64_t slot;
    };
    // A slot at 30 fps lasts 33,333,333.33 ns, so 33,333,333 is still slot 0 and the next
    // nanosecond is slot 1.
    for (const Case c : {Case{0, 30, 0}, Case{33'333'333, 30, 0}, Case{33'333'334, 30, 1},
                         Case{1'999'999'999, 24, 47}, Case{2'000'000'000, 24, 48}, Case{10'050'000'000, 60, 603}}) {
        EXPECT_EQ(frame_slot_at(nanoseconds(c.active_ns), c.fps), c.slot) << c.active_ns << " @" << c.fps;
        // A slot's start time maps back onto the slot.
        EXPECT_EQ(frame_slot_at(frame_slot_start(c.slot, c.fps), c.fps), c.slot);
    }
}

}  // namespace
}  // namespace brivanta::recording
