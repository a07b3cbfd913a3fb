// The input check against the test server: a 440 Hz tone plays into the null sink, whose monitor
// is the system sound; the microphone is pinned to a source that does not exist.
#include "recording/audio_input_check.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "recording/audio_input_level.hpp"
#include "support/command_output.hpp"
#include "support/sink_listener.hpp"

namespace brivanta::recording {
namespace {

using namespace std::chrono_literals;

// Polls the check until `done` holds for a snapshot (at most ten seconds).
template <class Done>
AudioInputCheckSnapshot wait_for(const AudioInputCheck& check, Done done) {
    auto snapshot = check.snapshot();
    for (int i = 0; i < 200 && !done(snapshot); ++i) {
        std::this_thread::sleep_for(50ms);
        snapshot = check.snapshot();
    }
    return snapshot;
}

TEST(AudioInputCheckDisplay, ShowsTheLevelOfEachSourceAndKeepsTheLastAfterAStop) {
    (void)testing::run_output("pactl load-module module-sine frequency=440 sink=lumetra_null");
    const testing::SinkListener sink;
    ASSERT_TRUE(sink.ready());
    bool woken = false;
    auto check = AudioInputCheck::start({AudioSourceKind::system, AudioSourceKind::microphone}, std::nullopt,
                                        "no-such-microphone", [&] { woken = true; });
    ASSERT_TRUE(check) << check.error().message().en;
    const auto running = wait_for(**check, [](const AudioInputCheckSnapshot& s) {
        return s.sources.size() == 2 && s.sources[0].level && s.sources[0].level->frames > 0 && s.sources[1].level;
    });
    ASSERT_FALSE(running.starting);
    ASSERT_EQ(running.sources.size(), 2u);
    const AudioSourceStatus& system = running.sources[0];
    EXPECT_EQ(system.kind, AudioSourceKind::system);
    EXPECT_EQ(system.state, AudioSourceState::running);
    ASSERT_TRUE(system.device);
    EXPECT_EQ(system.device->id, "lumetra_null");
    ASSERT_TRUE(system.level);
    // The sine module plays at half of full scale (−6 dBFS).
    EXPECT_NEAR(system.level->peak_left, 0.5, 0.02);
    EXPECT_EQ(input_level_view(*system.level, true).status.en, "Receiving input");
    EXPECT_GT(system.packets, 0u);

    // The pinned microphone is gone: the default input stands in, and the start says why.
    const AudioSourceStatus& microphone = running.sources[1];
    EXPECT_EQ(microphone.requested_id, "no-such-microphone");
    EXPECT_EQ(microphone.fallback, EndpointError{EndpointError::Kind::not_found});
    ASSERT_EQ(running.start_notes.size(), 1u);
    EXPECT_EQ(running.start_notes[0].en, "The chosen audio device is unavailable (The endpoint no longer exists); the default one is used");

    (*check)->stop();
    (*check)->stop();
    const auto ended = wait_for(**check, [](const AudioInputCheckSnapshot& s) { return s.ended; });
    EXPECT_TRUE(ended.ended);
    EXPECT_EQ(ended.sources.size(), 2u);
    EXPECT_GE(ended.revision, running.revision);
    EXPECT_TRUE(ended.sources[0].level.has_value());
    check->reset();
    EXPECT_TRUE(woken);
}

}  // namespace
}  // namespace brivanta::recording
