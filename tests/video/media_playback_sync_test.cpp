/*
 * Feeds hand-made video frame and audio clock records into the statistics on how far picture and
 * sound are apart. A presented frame is measured against the clock at once and remembered by its
 * number, so that a later painting of it can be measured too. A sample counts only when epoch and
 * instant match and the clock is running; otherwise a counter for the reason goes up or the sample
 * is dropped. The tests also cover a change of clock serial and the fixed sizes of both histories.
 */
#include "video/media_playback_sync.hpp"

#include <chrono>

#include <gtest/gtest.h>

namespace brivanta::video {
namespace {

constexpr std::uint64_t kEpoch = 7;

// A clock that passes every check: it has a position, advances and is in state 1. Each test spoils
// one field at a time.
AudioClockSnapshot running_clock(QpcInstant instant, std::int64_t serial = 3) {
    return {.position = MediaTimestamp{1, 900'000'500}, .serial = serial, .instant = instant, .advancing = true,
            .state = 1, .epoch = kEpoch};
}

// The epoch matches the clock's, so a test has to choose just the instant, and the kind where that
// matters.
FrameSyncRecord frame_at(QpcInstant instant, std::uint8_t kind = 2) {
    return {.presentation = {2, 250'000'000}, .frame_epoch = kEpoch, .instant = instant, .kind = kind};
}

TEST(PlaybackSyncStats, AcceptsAMatchingSampleWithItsOffset) {
    PlaybackSyncStats stats;
    stats.record_presented_frame(1, frame_at(500), kEpoch, running_clock(500));
    ASSERT_EQ(stats.samples().size(), 1u);
    using namespace std::chrono;
    // The offset is picture minus sound, positive when the picture is ahead: 2.25 s - 1.9000005 s
    // = 349.9995 ms.
    const auto expected = (seconds(2) + nanoseconds(250'000'000)) - (seconds(1) + nanoseconds(900'000'500));
    const double expected_ms = duration<double, std::milli>(expected).count();
    EXPECT_DOUBLE_EQ(stats.samples()[0].offset_ms, expected_ms);
    EXPECT_EQ(stats.samples()[0].kind, 2);
    EXPECT_EQ(stats.accepted(SyncStage::HandedOver, 2), 1u);
}

TEST(PlaybackSyncStats, RejectsByTheFirstReasonThatHolds) {
    struct Case {
        const char* what;
        FrameSyncRecord record;
        AudioClockSnapshot clock;
        std::optional<SyncRejection> reason;  // none: nothing counted but the no-clock counter
    };
    // Without a position there is nothing to compare with, so this goes to the no-clock counter
    // and not to a rejection.
    AudioClockSnapshot no_position = running_clock(500);
    no_position.position.reset();
    // A clock from another epoch also counts as no clock. The epoch rejection is kept for frames
    // whose own epoch is off, as in old_frame.
    AudioClockSnapshot other_epoch = running_clock(500);
    other_epoch.epoch = kEpoch + 1;
    FrameSyncRecord old_frame = frame_at(500);
    old_frame.frame_epoch = kEpoch - 1;
    AudioClockSnapshot held = running_clock(500);
    held.advancing = false;
    // The clock still claims to advance, so the state alone must be enough to refuse it.
    AudioClockSnapshot stopped = running_clock(500);
    stopped.state = 2;
    AudioClockSnapshot state_four = running_clock(500);
    state_four.state = 4;
    // The older frame is also given instant 9 against the clock's 500, yet only the epoch mismatch
    // may be counted, which fixes the order of those two checks.
    const Case cases[] = {
        {"no audio position", frame_at(500), no_position, std::nullopt},
        {"clock of another epoch", frame_at(500), other_epoch, std::nullopt},
        {"frame of an older epoch, also off its instant", [&] { auto r = old_frame; r.instant = 9; return r; }(),
         running_clock(500), SyncRejection::EpochMismatch},
        {"clock taken at another instant", frame_at(501), running_clock(500), SyncRejection::InstantMismatch},
        {"clock not advancing", frame_at(500), held, SyncRejection::ClockNotAdvancing},
        {"clock in a state that does not run", frame_at(500), stopped, SyncRejection::ClockNotAdvancing},
    };
    for (const Case& c : cases) {
        PlaybackSyncStats stats;
        stats.record_frame_sync(c.record, kEpoch, c.clock);
        EXPECT_TRUE(stats.samples().empty()) << c.what;
        EXPECT_EQ(stats.no_clock(), c.reason ? 0u : 1u) << c.what;
        // An empty reason is unequal to every value of the enum, so the no-clock cases expect zero
        // in all five counters.
        for (auto reason : {SyncRejection::EpochMismatch, SyncRejection::InstantMismatch,
                            SyncRejection::ClockNotAdvancing, SyncRejection::OlderThanStage,
                            SyncRejection::SameAsStage})
            EXPECT_EQ(stats.rejected(reason), c.reason == reason ? 1u : 0u) << c.what;
    }
    PlaybackSyncStats stats;
    stats.record_frame_sync(frame_at(500), kEpoch, state_four);
    EXPECT_EQ(stats.samples().size(), 1u) << "state 4 runs too";
}

TEST(PlaybackSyncStats, StagesSerialsAndReanchoring) {
    PlaybackSyncStats stats;
    // Presents frame 1 under clock serial 3, the starting point for the paintings and the serial
    // changes that follow.
    stats.record_presented_frame(1, frame_at(100), kEpoch, running_clock(100));
    // Painted twice at one instant: accepted, then refused as the stage's same instant.
    stats.record_painted_frame(1, 150, kEpoch, running_clock(150));
    stats.record_painted_frame(1, 150, kEpoch, running_clock(150));
    EXPECT_EQ(stats.accepted(SyncStage::Painted, 2), 1u);
    EXPECT_EQ(stats.rejected(SyncRejection::SameAsStage), 1u);
    // A painting earlier than the stage's last is refused as older.
    stats.record_painted_frame(1, 120, kEpoch, running_clock(120));
    // 120 is later than the hand-over at 100 but earlier than the painting at 150, so each stage
    // is held against its own last instant.
    EXPECT_EQ(stats.rejected(SyncRejection::OlderThanStage), 1u);
    // An older clock serial in the same epoch is stale: nothing changes at all.
    stats.record_presented_frame(2, frame_at(200), kEpoch, running_clock(200, 2));
    EXPECT_EQ(stats.samples().size(), 2u);
    EXPECT_EQ(stats.accepted(SyncStage::HandedOver, 2), 1u);
    // The first sample after the sound was re-anchored carries kind 5; the next is its own kind.
    stats.record_presented_frame(3, frame_at(300), kEpoch, running_clock(300, 4));
    stats.record_presented_frame(4, frame_at(400), kEpoch, running_clock(400, 4));
    ASSERT_EQ(stats.samples().size(), 4u);
    // The samples so far are the hand-over at 100, the painting at 150 and the hand-overs at 300
    // and 400, so index 2 is the first one under serial 4.
    EXPECT_EQ(stats.samples()[2].kind, kReanchoredKind);
    EXPECT_EQ(stats.samples()[3].kind, 2);
    EXPECT_EQ(stats.accepted(SyncStage::HandedOver, kReanchoredKind), 1u);
    // The kept frame keeps its own kind: its painting is not re-anchored.
    stats.record_painted_frame(3, 350, kEpoch, running_clock(350, 4));
    EXPECT_EQ(stats.samples().back().kind, 2);
    EXPECT_EQ(stats.samples().back().stage, SyncStage::Painted);
}

TEST(PlaybackSyncStats, BothHistoriesDropTheirOldest) {
    PlaybackSyncStats stats;
    // One frame more than the sample history holds, so exactly one sample has to go. The instants
    // rise with i, because an equal or earlier one would be refused.
    for (QpcInstant i = 1; i <= PlaybackSyncStats::kSampleCapacity + 1; ++i) {
        FrameSyncRecord record = frame_at(i);
        // The clock position stays the same, so each offset is one nanosecond, or 1e-6 ms, above
        // the last and tells which samples were kept.
        record.presentation.nanoseconds = static_cast<std::uint32_t>(i);
        stats.record_presented_frame(i, record, kEpoch, running_clock(i));
    }
    ASSERT_EQ(stats.samples().size(), PlaybackSyncStats::kSampleCapacity);
    const double first_kept = stats.samples().front().offset_ms;
    const double step = stats.samples()[1].offset_ms - first_kept;
    EXPECT_NEAR(step, 1e-6, 1e-9);  // one nanosecond apart: the second sample is now first
    // The 2048 kept samples span 2047 steps of one nanosecond.
    EXPECT_NEAR(first_kept, stats.samples().back().offset_ms - 2047e-6, 1e-9);
    ASSERT_EQ(stats.presented().size(), PlaybackSyncStats::kPresentedCapacity);
    // The last 16 frames are kept: the newest has number 2049, so the oldest is 2049 - 15 = 2034.
    EXPECT_EQ(stats.presented().front().first, PlaybackSyncStats::kSampleCapacity + 1 - 15);
    const std::uint64_t painted_before = stats.accepted(SyncStage::Painted, 2);
    // Frame 1 has long left the history of presented frames, so its painting has nothing to be
    // measured against and is ignored. The sample count would stay at its limit either way, so the
    // unchanged accepted count is the real proof.
    stats.record_painted_frame(1, 999'999, kEpoch, running_clock(999'999));
    EXPECT_EQ(stats.accepted(SyncStage::Painted, 2), painted_before);
    EXPECT_EQ(stats.samples().size(), PlaybackSyncStats::kSampleCapacity);
}

}  // namespace
}  // namespace brivanta::video
