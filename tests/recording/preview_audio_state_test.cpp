/*
 * Checks the state that the preview's controls and its audio engine share, with no engine or
 * device running. Commands carry a serial, and those that change something move a change counter.
 * The tests play the engine's part by publishing ready states and positions against that counter,
 * and so show when stale commands or stale answers are dropped.
 */
#include "recording/preview_audio_state.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace brivanta::recording {
namespace {

using namespace std::chrono_literals;
using K = PreviewAudioSelectionKind;

TEST(PreviewAudioState, SyncIgnoresOlderSerialsAndUnusableRatesAndClampsTheRest) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        std::uint64_t serial;
        double rate;
        bool applied;
        double stored;
    };
    // Each after a first command with serial 5 at rate 1.5.
    const Case cases[] = {{4, 1.0, false, 1.5}, {6, 0.0, false, 1.5},  {6, -1.0, false, 1.5}, {6, kNan, false, 1.5},
                          {6, kInf, false, 1.5}, {6, 10.0, true, 4.0},  {6, 0.05, true, 0.1},  {5, 1.5, false, 1.5},
                          {5, 2.0, true, 2.0}};
    for (const Case& c : cases) {
        PreviewAudioShared shared(false, {});
        shared.sync(5, 3s, true, 1.5);
        const auto before = shared.copy().changes;
        shared.sync(c.serial, 3s, true, c.rate);
        const PreviewAudioState state = shared.copy();
        EXPECT_EQ(state.changes != before, c.applied) << c.serial << " " << c.rate;
        EXPECT_EQ(state.rate, c.stored) << c.serial << " " << c.rate;
    }
}

TEST(PreviewAudioState, APendingSeekFollowsTheCommandsPositionUntilTheEngineHasOpenedTheSelection) {
    PreviewAudioShared shared(false, {});
    shared.sync(1, 4s, false, 1.0);
    EXPECT_EQ(shared.copy().pending_seek, 4s);
    // A command without a position keeps the pending one.
    shared.sync(2, std::nullopt, true, 1.0);
    EXPECT_EQ(shared.copy().pending_seek, 4s);
    // The engine hands back the counter it worked from. It is current here, so the selection
    // counts as opened and the pending seek is cleared.
    EXPECT_TRUE(shared.publish_ready(shared.copy().changes, 0, {{48'000, 2}}));
    // Once the selection is open, a position in a command no longer becomes a pending seek.
    shared.sync(3, 9s, true, 1.0);
    EXPECT_EQ(shared.copy().pending_seek, std::nullopt);
    // A ready state for a counter that moved on is not published.
    EXPECT_FALSE(shared.publish_ready(shared.copy().changes - 1, 0, {}));
}

// A new selection puts the state back to opening: the generation goes up, the formats disappear
// and the seek waits for the engine to publish ready again.
TEST(PreviewAudioState, ANewSelectionOpensAgainButAFixedTrackSetNeverChanges) {
    PreviewAudioShared media(false, {});
    ASSERT_TRUE(media.publish_ready(media.copy().changes, 0, {{44'100, 2}}));
    EXPECT_FALSE(media.opening());
    media.select(7, {K::indexed_audio_stream, 2}, 5s, true, 1.0);
    EXPECT_EQ(media.selection(), (PreviewAudioSelection{K::indexed_audio_stream, 2}));
    EXPECT_TRUE(media.opening());
    EXPECT_EQ(media.copy().selection_generation, 1u);
    EXPECT_EQ(media.copy().pending_seek, 5s);
    EXPECT_FALSE(media.track_formats());
    // The same serial with another selection changes nothing.
    media.select(7, {K::audio_off, 0}, 6s, true, 1.0);
    EXPECT_EQ(media.selection().kind, K::indexed_audio_stream);
    EXPECT_EQ(media.copy().pending_seek, 5s);

    // True marks the track set as fixed. Even a newer serial then leaves the selection, the
    // generation and the ready state alone.
    PreviewAudioShared fixed(true, {});
    fixed.select(1, {K::audio_off, 0}, 0s, true, 1.0);
    EXPECT_EQ(fixed.selection(), (PreviewAudioSelection{K::fixed_tracks, 0}));
    EXPECT_FALSE(fixed.opening());
    EXPECT_EQ(fixed.copy().selection_generation, 0u);
}

TEST(PreviewAudioState, VolumeIsClampedAndNotANumberIsSilence) {
    PreviewAudioShared shared(false, {});
    // Infinity becomes silence like not a number, although the finite 1.5 is clamped to full
    // volume.
    const std::pair<float, float> cases[] = {{1.5f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}, {std::nanf(""), 0.0f},
                                             {std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& [given, stored] : cases) {
        shared.set_volume(given);
        EXPECT_EQ(shared.copy().volume, stored) << given;
    }
}

TEST(PreviewAudioState, PositionsOfAnotherSerialAreNeverReadAndStoppingClearsThem) {
    PreviewAudioShared shared(false, {});
    shared.sync(3, 0s, true, 1.0);
    auto clock = PreviewClock::create(0, 2s, 48'000, 1.0, {0, 0});
    ASSERT_TRUE(clock);
    const auto changes = shared.copy().changes;
    PreviewPosition position;
    position.position = 2s;
    // Tagged with serial 2 while the current command is 3, so this position is dropped even though
    // the change counter matches.
    shared.publish_position(changes, {position, 2}, *clock);
    EXPECT_FALSE(shared.position());
    shared.publish_position(changes, {position, 3}, *clock);
    ASSERT_TRUE(shared.position());
    EXPECT_EQ(shared.position()->position, 2s);
    EXPECT_EQ(preview_audio_clock(&shared, 3), (PreviewAudioClock{PreviewAudioClockKind::playing, 2s}));
    // Shared state without a position for the asked serial gives a default clock; only a null
    // pointer, as below, gives none.
    EXPECT_EQ(preview_audio_clock(&shared, 4), PreviewAudioClock{});
    shared.stop();
    EXPECT_FALSE(shared.position());
    EXPECT_FALSE(shared.copy().playing);
    EXPECT_EQ(preview_audio_clock(nullptr, 3), std::nullopt);
}

// The modes are checked against the rate already stored, so 1.1 has to be synced first.
TEST(PreviewAudioState, ModesRefuseRatesTheyCannotPlayAndChangeNothingThen) {
    PreviewAudioShared shared(false, {});
    shared.sync(1, 0s, true, 1.1);
    const auto refused = shared.set_modes(true, false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->en, "Unsupported pitch-preserving playback rate");
    EXPECT_EQ(shared.modes(), std::pair(false, false));
    // The result is the refusal's text, so an empty one means the modes were accepted: 1.1 lies
    // within the 0.5 to 2 that processing allows.
    EXPECT_FALSE(shared.set_modes(false, true));
    EXPECT_EQ(shared.modes(), std::pair(false, true));
}

}  // namespace
}  // namespace brivanta::recording
