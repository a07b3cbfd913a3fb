/*
 * Runs the preview audio engine from file to device, with WAV and video files written to a
 * temporary folder and a fake device that logs what it was given. A test starts an engine, sends
 * numbered commands through its shared state, polls until the engine's answer shows there or in
 * the log, and then checks samples, formats, position or error text. The engine works while the
 * test thread waits, so the log is read under its mutex, and conditions are polled instead of
 * expected at once. The temporary folder is declared before the engine and so outlives it, and a
 * lock taken last is released before the engine goes.
 */
#include "recording/preview_audio.hpp"

#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "support/preview_test_audio.hpp"
#include "support/temp_data_dir.hpp"
#include "support/test_video.hpp"

namespace brivanta::recording {
namespace {

using namespace std::chrono_literals;

// Polls up to 1'000 times, 10 ms apart, so a condition that never comes true fails after about 10
// s instead of hanging. The condition takes any lock it needs by itself, so that the device can go
// on writing between two polls; a caller must not already hold that lock.
template <class Done>
bool wait_for(const Done& done) {
    for (int i = 0; i < 1'000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Uneven sample values, so that a frame taken from the wrong place or scaled wrongly shows.
std::vector<std::int16_t> jagged(std::size_t count, int step, int span, int scale) {
    std::vector<std::int16_t> out(count);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = static_cast<std::int16_t>((static_cast<int>(i) * step % span - span / 2) * scale);
    return out;
}

TEST(PreviewAudioEngine, TwoTracksAtTheirOwnRatesAreMixedAtTheirLevelsAndTheVolume) {
    testing::TempDataDir dir;
    // System sound: 48 kHz stereo; microphone: 32 kHz mono.
    const auto left = jagged(6'000, 37, 2'001, 8);
    const auto right = jagged(6'000, 53, 1'501, 10);
    std::vector<std::int16_t> stereo;
    for (std::size_t i = 0; i < left.size(); ++i) stereo.insert(stereo.end(), {left[i], right[i]});
    const auto mic = jagged(4'000, 29, 1'201, 12);
    testing::write_pcm_wav(dir.path() / "system.wav", 48'000, 2, stereo);
    testing::write_pcm_wav(dir.path() / "mic.wav", 32'000, 1, mic);

    auto log = std::make_shared<testing::FakeDeviceLog>();
    auto engine = start_recording_preview_audio({{AudioSourceKind::system, dir.path() / "system.wav"},
                                                 {AudioSourceKind::microphone, dir.path() / "mic.wav"}},
                                                MixLevels{50, 300}, testing::fake_preview_device(log));
    ASSERT_TRUE(engine && *engine);
    PreviewAudioShared& shared = (*engine)->shared();
    // The volume is set before the first command, because the comparison below starts at frame 0
    // and expects it there already.
    shared.set_volume(0.5f);
    shared.sync(1, 0ns, true, 1.0);
    constexpr std::size_t kFrames = 3'000;
    ASSERT_TRUE(wait_for([&] {
        // Two samples per frame: the log holds interleaved stereo whatever the channel count of
        // the sources.
        std::lock_guard lock(log->mutex);
        return log->samples.size() >= kFrames * 2;
    })) << (shared.text() ? shared.text()->en : "no text");
    EXPECT_EQ(shared.track_formats(), (std::vector<TrackFormat>{{48'000, 2}, {32'000, 1}}));

    // Held for the whole comparison, since playing goes on and may still append to the samples.
    std::lock_guard lock(log->mutex);
    for (std::size_t k = 0; k < kFrames; ++k) {
        // The microphone frame at 2k/3, between its neighbours.
        const std::size_t i = 2 * k / 3;
        const double fraction = static_cast<double>(2 * k % 3) / 3.0;
        const double m = (mic[i] + (mic[i + 1] - mic[i]) * fraction) / 32768.0;
        // The outer 0.5 is the volume, the inner 0.5 and 3.0 are the levels 50 and 300 as
        // percentages. At the peaks this gives 0.5 × (0.5 × 8'000 + 3 × 7'200) / 32'768, about
        // 0.39, so no clipping enters the comparison.
        const double l = 0.5 * (0.5 * left[k] / 32768.0 + 3.0 * m);
        const double r = 0.5 * (0.5 * right[k] / 32768.0 + 3.0 * m);
        // The tolerance is tight enough to catch a shift of one frame: a step of 37 × 8 in the
        // system sound alone moves the result by about 0.0023.
        ASSERT_NEAR(log->samples[2 * k], l, 1e-3) << "frame " << k;
        ASSERT_NEAR(log->samples[2 * k + 1], r, 1e-3) << "frame " << k;
    }
}

TEST(PreviewAudioEngine, AFileWithoutSoundIsSilentForAMediaFileAndAFailureForARecordingTrack) {
    testing::TempDataDir dir;
    const auto video = dir.path() / "silent.mkv";
    testing::write_test_video(video, 16, 8, 10, {{std::vector<std::uint8_t>(16 * 8 * 4, 90)}});
    auto log = std::make_shared<testing::FakeDeviceLog>();

    auto media = start_media_preview_audio(video, testing::fake_preview_device(log));
    ASSERT_TRUE(media);
    // An empty list of formats is an answer of its own, different from no list at all, so the wait
    // is for the list to exist and the next check for it to be empty.
    ASSERT_TRUE(wait_for([&] { return (*media)->shared().track_formats().has_value(); }));
    EXPECT_TRUE((*media)->shared().track_formats()->empty());
    EXPECT_FALSE((*media)->shared().text());
    EXPECT_EQ(preview_audio_clock(&(*media)->shared(), 0), std::nullopt);

    auto track = start_recording_preview_audio({{AudioSourceKind::system, video}}, {}, testing::fake_preview_device(log));
    ASSERT_TRUE(track && *track);
    // The same file given as a recording track ends in a text, and its formats stay unset.
    ASSERT_TRUE(wait_for([&] { return (*track)->shared().text().has_value(); }));
    EXPECT_EQ((*track)->shared().text()->en, "Recording track contains no audio");
    EXPECT_FALSE((*track)->shared().track_formats());
    std::lock_guard lock(log->mutex);
    // Both engines share this log, so zero means that neither the silent media file nor the failed
    // track opened a device stream.
    EXPECT_EQ(log->opened, 0);
}

TEST(PreviewAudioEngine, ASelectionMadeAfterPlayingFromLaterOnPlaysAgainFromItsPosition) {
    testing::TempDataDir dir;
    // 96'000 frames are 2 s, so there is still sound to play after the last chosen position, 1.5
    // s.
    testing::write_pcm_wav(dir.path() / "tone.wav", 48'000, 1, jagged(96'000, 7, 301, 20));
    auto log = std::make_shared<testing::FakeDeviceLog>();
    auto engine = start_media_preview_audio(dir.path() / "tone.wav", testing::fake_preview_device(log));
    ASSERT_TRUE(engine);
    PreviewAudioShared& shared = (*engine)->shared();
    // Playing from 1 s, the sound off, then back on at 1.5 s: the new run starts its clock where the
    // last command left it, and goes on from the chosen position.
    shared.sync(1, 1s, true, 1.0);
    ASSERT_TRUE(wait_for([&] { return shared.position() && shared.position()->position > 1s; }));
    shared.select(2, {PreviewAudioSelectionKind::audio_off, 0}, 1'200ms, true, 1.0);
    // Waiting for the empty list makes sure that switching off has taken effect before the next
    // selection, so that sound really starts again from the off state.
    ASSERT_TRUE(wait_for([&] { return shared.track_formats() && shared.track_formats()->empty(); }));
    shared.select(3, {PreviewAudioSelectionKind::first_audio_stream, 0}, 1'500ms, true, 1.0);
    // A text also ends the wait, so a failure is reported at once and not after the full timeout.
    // The text in the message below is read only if the check fails, which means that there is
    // one.
    ASSERT_TRUE(wait_for([&] { return (shared.position() && shared.position()->position > 1'500ms) || shared.text(); }));
    EXPECT_FALSE(shared.text()) << shared.text()->en;
    EXPECT_EQ(shared.track_formats(), (std::vector<TrackFormat>{{48'000, 1}}));
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->opened, 1);  // one device stream for both runs
}

TEST(PreviewAudioEngine, BothProcessingModesPlayThroughTheirChain) {
    struct Case {
        bool pitch;
        bool processing;
        double rate;
        std::uint32_t source_rate;  // 32 kHz is converted to the grid in rate processing
    };
    for (const Case c : {Case{true, false, 1.5, 48'000}, Case{false, true, 0.75, 32'000}}) {
        testing::TempDataDir dir;
        testing::write_pcm_wav(dir.path() / "a.wav", c.source_rate, 1, jagged(c.source_rate, 11, 401, 30));
        auto log = std::make_shared<testing::FakeDeviceLog>();
        auto engine = start_media_preview_audio(dir.path() / "a.wav", testing::fake_preview_device(log));
        ASSERT_TRUE(engine);
        PreviewAudioShared& shared = (*engine)->shared();
        shared.sync(1, 0ns, true, c.rate);
        // The modes are set after the sync command, so they reach an engine that has already been
        // told to play. An accepted change returns nothing to report.
        EXPECT_FALSE(shared.set_modes(c.pitch, c.processing));
        ASSERT_TRUE(wait_for([&] {
            std::lock_guard lock(log->mutex);
            return log->samples.size() >= 9'600 || shared.text();
        }));
        EXPECT_FALSE(shared.text()) << shared.text()->en;
        std::lock_guard lock(log->mutex);
        double energy = 0;
        // The first 4'800 samples, 50 ms of stereo, are left out, so the sound must last beyond
        // the start of the chain. The input peaks at 200 × 30 / 32'768, about 0.18, which puts the
        // energy of the other 4'800 samples far above 1, while silence gives 0. The exact values
        // are not compared, since processing changes them.
        for (std::size_t i = 4'800; i < 9'600; ++i) energy += log->samples[i] * log->samples[i];
        EXPECT_GT(energy, 1.0) << c.rate;
    }
}

TEST(PreviewAudioEngine, MutingSilencesTheNextBlockAndASeekWhilePausedIsPublishedWithoutSound) {
    testing::TempDataDir dir;
    testing::write_pcm_wav(dir.path() / "a.wav", 48'000, 1, jagged(240'000, 13, 503, 40));
    auto log = std::make_shared<testing::FakeDeviceLog>();
    auto engine = start_media_preview_audio(dir.path() / "a.wav", testing::fake_preview_device(log));
    ASSERT_TRUE(engine);
    PreviewAudioShared& shared = (*engine)->shared();
    shared.sync(1, 0ns, true, 1.0);
    // Takes the lock anew on each call and gives it back, so it can be polled, but must not be
    // called with the lock held.
    const auto written = [&] {
        std::lock_guard lock(log->mutex);
        return log->samples.size();
    };
    ASSERT_TRUE(wait_for([&] { return written() >= 4'800; }));
    shared.set_muted(true);
    // Counted after muting, so a block written while the call was being made falls before this
    // mark. From here on each sample must be exactly zero, not just quiet.
    const std::size_t muted_from = written();
    ASSERT_TRUE(wait_for([&] { return written() >= muted_from + 4'800; }));
    {
        // The braces release the lock before written() needs it again.
        std::lock_guard lock(log->mutex);
        for (std::size_t i = muted_from; i < log->samples.size(); ++i) ASSERT_EQ(log->samples[i], 0.0f) << i;
    }
    shared.sync(2, 3s, false, 1.0);
    ASSERT_TRUE(wait_for([&] { return shared.position().has_value(); }));
    EXPECT_EQ(shared.position()->position, 3s);
    EXPECT_EQ(shared.position()->state, PreviewClockState::paused);
    const std::size_t paused_at = written();
    // The clock answers for command 2 with the kind playing although the state is paused: the held
    // position of 3 s is what it gives.
    EXPECT_EQ(preview_audio_clock(&shared, 2), (PreviewAudioClock{PreviewAudioClockKind::playing, 3s}));
    // Had the sound gone on, 50 ms at 48 kHz stereo would have added 4'800 samples.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(written(), paused_at);
}

TEST(PreviewAudioEngine, ANewOrMissingDefaultOutputStopsTheSoundNamingTheOldOne) {
    for (const std::optional<std::string>& next : {std::optional<std::string>("speakers"), std::optional<std::string>()}) {
        testing::TempDataDir dir;
        // 480'000 frames are 10 s, so that the file is still playing when the output changes.
        testing::write_pcm_wav(dir.path() / "a.wav", 48'000, 1, jagged(480'000, 13, 503, 40));
        auto log = std::make_shared<testing::FakeDeviceLog>();
        auto engine = start_media_preview_audio(dir.path() / "a.wav", testing::fake_preview_device(log));
        ASSERT_TRUE(engine);
        PreviewAudioShared& shared = (*engine)->shared();
        shared.sync(1, 0ns, true, 1.0);
        // A published position shows that the run has started on the old endpoint, before the
        // default is replaced.
        ASSERT_TRUE(wait_for([&] { return shared.position().has_value(); }));
        {
            std::lock_guard lock(log->mutex);
            log->default_endpoint = next;
        }
        ASSERT_TRUE(wait_for([&] { return shared.text().has_value(); }));
        EXPECT_EQ(shared.text()->en, "Default playback endpoint changed (previously fake). Audio stopped; reopen the video to use the new endpoint.");
        // Stopping also withdraws position and formats, so nothing is left that looks like a
        // running clock.
        EXPECT_FALSE(shared.position());
        EXPECT_FALSE(shared.track_formats());
    }
}

TEST(PreviewAudioEngine, AtMostFiftyMillisecondsAreQueuedAndABufferOverTwoSecondsIsRefused) {
    // At 48 kHz, 96'000 frames are exactly 2 s and still accepted; one frame more is refused.
    for (const std::uint32_t buffer : {96'000u, 96'001u}) {
        testing::TempDataDir dir;
        testing::write_pcm_wav(dir.path() / "a.wav", 48'000, 1, jagged(48'000, 13, 503, 40));
        auto log = std::make_shared<testing::FakeDeviceLog>();
        log->buffer_frames = buffer;
        auto engine = start_media_preview_audio(dir.path() / "a.wav", testing::fake_preview_device(log));
        ASSERT_TRUE(engine);
        PreviewAudioShared& shared = (*engine)->shared();
        shared.sync(1, 0ns, true, 1.0);
        ASSERT_TRUE(wait_for([&] {
            std::lock_guard lock(log->mutex);
            return log->samples.size() >= 24'000 || shared.text();
        }));
        std::lock_guard lock(log->mutex);
        if (buffer == 96'000u) {
            EXPECT_FALSE(shared.text());
            // 2'400 frames are 50 ms. The lower bound of 1'000, about 21 ms, shows that the device
            // is also kept supplied, although its buffer could hold far more.
            EXPECT_LE(log->most_queued, 2'400u);
            EXPECT_GE(log->most_queued, 1'000u);
        } else {
            ASSERT_TRUE(shared.text());
            EXPECT_EQ(shared.text()->en, "Audio output buffer exceeds the limit");
        }
    }
}

TEST(PreviewAudioEngine, NoTracksMakeNoEngine) {
    // Having nothing to play is a success that holds a null pointer, which is why the other tests
    // of recording tracks check both the result and the pointer in it.
    auto none = start_recording_preview_audio({}, {});
    ASSERT_TRUE(none);
    EXPECT_EQ(*none, nullptr);
}

}  // namespace
}  // namespace brivanta::recording
