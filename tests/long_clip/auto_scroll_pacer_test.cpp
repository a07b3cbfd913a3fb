/*
 * Feeds the auto-scroll pacer a scripted series of stitch results at chosen times and checks when
 * it asks for a step, when it waits and why it stops. PacerRun holds one pacer, its start time and
 * a frame counter: frame reports the next stitched frame, and step records that a scroll was sent
 * after the latest one. A test calls step itself after a SendStep, since the decision alone does
 * not put the pacer into AwaitingFrame. No real clock is read, so the results do not depend on how
 * fast the test runs.
 */
#include "long_clip/auto_scroll_pacer.hpp"

#include <gtest/gtest.h>

namespace brivanta::long_clip {
namespace {

using namespace std::chrono_literals;
using Kind = AutoScrollDecision::Kind;

const StitchMatchQuality kGood{0.5, 1.0, true, 0.9};

struct PacerRun {
    PacerClock::time_point t0 = PacerClock::time_point{} + 100s;
    AutoScrollPacer pacer = AutoScrollPacer::start(1, false, t0);
    std::uint64_t sequence = 0;
    // The sequence goes up before the call, so a frame reported after step carries a higher number
    // than the one step recorded and can count as its answer. The 1 matches the number the pacer
    // was started with.
    AutoScrollDecision frame(std::chrono::milliseconds at, StitchOutcome outcome, std::int32_t motion,
                             std::int64_t position, std::optional<StitchMatchQuality> q = kGood) {
        return observe_auto_scroll_frame(pacer, 1, ++sequence, outcome, motion, position, q, t0 + at);
    }
    void step(std::chrono::milliseconds at) { note_auto_scroll_step(pacer, sequence, t0 + at); }
};

TEST(AutoScrollPacer, FirstStepWaitsForTheIntervalAndTheSettle) {
    PacerRun run;
    EXPECT_EQ(run.frame(10ms, StitchOutcome::Unchanged, 0, 0).kind, Kind::Wait);   // the baseline
    EXPECT_EQ(run.frame(90ms, StitchOutcome::Unchanged, 0, 0).kind, Kind::Wait);   // before 100 ms
    EXPECT_EQ(run.frame(120ms, StitchOutcome::Unchanged, 0, 0).kind, Kind::SendStep);
    run.step(120ms);
    EXPECT_EQ(run.pacer.phase, AutoScrollPhase::AwaitingFrame);
    // A frame read before the step acted never answers it.
    EXPECT_EQ(observe_auto_scroll_frame(run.pacer, 1, run.sequence, StitchOutcome::Added, 40, 40, kGood, run.t0 + 130ms).kind,
              Kind::Wait);
    // The frame at 230 ms shows motion, so the page must rest until 260 ms. The unchanged frame at
    // 270 ms is past that, and also 150 ms after the last step, so the next step may go.
    EXPECT_EQ(run.frame(230ms, StitchOutcome::Added, 40, 40).kind, Kind::Wait);  // moved: settle 30 ms
    EXPECT_EQ(run.frame(270ms, StitchOutcome::Unchanged, 0, 40).kind, Kind::SendStep);
}

TEST(AutoScrollPacer, StopsForEachReason) {
    {
        PacerRun run;  // a step that never moves the page
        run.frame(10ms, StitchOutcome::Unchanged, 0, 0);
        run.frame(120ms, StitchOutcome::Unchanged, 0, 0);
        run.step(120ms);
        EXPECT_EQ(run.frame(300ms, StitchOutcome::Unchanged, 0, 0).kind, Kind::Wait);
        // 180 ms after the step the pacer still waits for the page to move; 2580 ms after it, with
        // no motion seen, it gives up.
        const auto d = run.frame(2700ms, StitchOutcome::Unchanged, 0, 0);
        ASSERT_EQ(d.kind, Kind::Stop);
        EXPECT_EQ(d.stop->code, AutoScrollPhase::NoMotion);
        EXPECT_EQ(d.stop->message.en, "The page stopped moving (end reached or unresponsive); auto-scroll stopped, result kept");
    }
    {
        PacerRun run;  // rejected frames for half a second
        run.frame(10ms, StitchOutcome::Unchanged, 0, 0);
        EXPECT_EQ(run.frame(100ms, StitchOutcome::Rejected, 0, 0).kind, Kind::Wait);
        EXPECT_EQ(run.pacer.phase, AutoScrollPhase::Recovering);
        // The first rejection at 100 ms only begins the recovery. This one comes exactly 500 ms
        // later with no usable frame between, which is enough to stop.
        const auto d = run.frame(600ms, StitchOutcome::Rejected, 0, 0);
        ASSERT_EQ(d.kind, Kind::Stop);
        EXPECT_EQ(d.stop->code, AutoScrollPhase::Unstable);
    }
    {
        PacerRun run;  // content moving back while scrolling forward
        run.frame(10ms, StitchOutcome::Unchanged, 0, 100);
        // Position falls from 100 to 80 with a motion of −20. No step has been sent yet, so the
        // reversal alone is enough to block.
        const auto d = run.frame(200ms, StitchOutcome::ViewportOnly, -20, 80);
        ASSERT_EQ(d.kind, Kind::Stop);
        EXPECT_EQ(d.stop->code, AutoScrollPhase::Blocked);
    }
    {
        PacerRun run;
        const auto limit = run.frame(10ms, StitchOutcome::Limit, 0, 0);
        ASSERT_EQ(limit.kind, Kind::Stop);
        EXPECT_EQ(limit.stop->message.en, "Long capture limit reached; auto-scroll stopped");
        // The Limit frame gave no baseline, so the same pacer, asked again 5 s after its start,
        // stops for that reason instead.
        const auto none = check_auto_scroll_config(run.pacer, 1, run.t0 + 5s);
        ASSERT_EQ(none.kind, Kind::Stop);
        EXPECT_EQ(none.stop->message.en, "No reliable baseline from the page; auto-scroll stopped");
        // A number other than the one the pacer was started with stops with Off, whatever the
        // time.
        EXPECT_EQ(check_auto_scroll_config(run.pacer, 2, run.t0).stop->code, AutoScrollPhase::Off);
    }
}

TEST(AutoScrollPacer, GoodAnswersSpeedUpLateOnesSlowDown) {
    PacerRun run;
    run.frame(0ms, StitchOutcome::Unchanged, 0, 0);
    std::int64_t position = 0;
    auto at = 0ms;
    // Each step is answered 20 ms later by 40 px of forward motion. The position is a running
    // total, so it has to grow along with the motion or the frames would contradict each other.
    for (int i = 0; i < 4; ++i) {
        at += 150ms;
        run.step(at);
        position += 40;
        run.frame(at + 20ms, StitchOutcome::Added, 40, position);
    }
    run.step(at + 200ms);
    // Four prompt answers make two pairs, so the speed has gone from 1.0 through 1.5 to 2.0.
    EXPECT_DOUBLE_EQ(run.pacer.speed.speed, 2.0);  // two raises of 0.5 after two good pairs
    position += 40;
    run.frame(at + 200ms + 500ms, StitchOutcome::Added, 40, position);  // far too late
    EXPECT_DOUBLE_EQ(run.pacer.speed.speed, 1.2);
}

}  // namespace
}  // namespace brivanta::long_clip
