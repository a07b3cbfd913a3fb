/*
 * Plays a ten-frame clip from a temporary folder through the preview player and checks position,
 * seeking, sound, audio modes and failure notes from the outside. Playback runs on by itself, so
 * the tests poll snapshot() and frame() through wait_for instead of expecting a result right after
 * a call. Every frame has its own byte value, so the first byte of the shown picture tells which
 * frame is up. The sound tests pass in a fake output device and read the samples it collects under
 * the log's mutex.
 */
#include <gtest/gtest.h>

#include <thread>

#include "recording_window/preview_player.hpp"
#include "support/preview_test_audio.hpp"
#include "support/temp_data_dir.hpp"
#include "support/test_video.hpp"

namespace brivanta::recording_window {
namespace {

using namespace std::chrono_literals;

// Ten frames at 10 fps, frame i filled with blue = 20 × i.
std::filesystem::path ten_frames(const testing::TempDataDir& dir) {
    std::vector<testing::TestVideoFrame> frames;
    // All four bytes of a pixel get the same value. The largest, 20 × 9 = 180, still fits in a
    // byte, so no two frames look alike.
    for (int i = 0; i < 10; ++i) frames.push_back({std::vector<std::uint8_t>(16 * 8 * 4, static_cast<std::uint8_t>(20 * i))});
    const auto path = dir.path() / "take.mkv";
    testing::write_test_video(path, 16, 8, 10, frames);
    return path;
}

// Gives up after 500 tries of 10 ms, about five seconds. A timeout only returns false, so callers
// have to assert the result.
template <class Done>
bool wait_for(const Done& done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(PreviewPlayer, PlaysToTheEndAndSeeks) {
    testing::TempDataDir dir;
    auto player = PreviewPlayer::open(ten_frames(dir));
    ASSERT_TRUE(player);
    auto& p = **player;
    EXPECT_EQ(p.width(), 16u);
    EXPECT_EQ(p.height(), 8u);
    p.set_rate(8);  // clamped to 4
    // No call starts playback here: the player is already playing after open(). The clip lasts one
    // second, so its end falls well inside the wait even at normal speed.
    ASSERT_TRUE(wait_for([&] { return !p.snapshot().playing; }));
    const auto end = p.snapshot();
    EXPECT_EQ(end.position, end.duration);
    EXPECT_GE(end.frame_serial, 10u);
    ASSERT_TRUE(p.frame());
    EXPECT_EQ(p.frame()->pixels[0], 180);
    // Paused, a seek still shows its frame.
    p.seek_fraction(0.5f);
    // Half of the one-second clip is 0.5 s, where frame 5 starts, and 20 × 5 = 100.
    ASSERT_TRUE(wait_for([&] { return p.frame()->pixels[0] == 100; }));
    p.seek_fraction(1.5f);  // the end
    ASSERT_TRUE(wait_for([&] { return p.frame()->pixels[0] == 180; }));
    // The last frame is already up, so showing it again would leave the pixels unchanged. Only the
    // serial can prove that the NaN seek did nothing.
    const auto serial = p.snapshot().frame_serial;
    p.seek_fraction(std::numeric_limits<float>::quiet_NaN());
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(p.snapshot().frame_serial, serial);
    // Playing again at the end starts over.
    p.set_playing(true);
    // A value below 100 means one of frames 0 to 4, which can follow frame 9 only after a restart.
    ASSERT_TRUE(wait_for([&] { return p.frame()->pixels[0] < 100; }));
}

TEST(PreviewPlayer, TheTakesTracksPlayTogetherInTheSoundEngineAndThePictureFollowsIt) {
    testing::TempDataDir dir;
    // Both tracks last one second but differ in rate and channel count. Their constant levels make
    // the expected sum the same wherever in the tracks a sample is taken.
    testing::write_pcm_wav(dir.path() / "system.wav", 44'100, 2, std::vector<std::int16_t>(44'100 * 2, 3'000));
    testing::write_pcm_wav(dir.path() / "mic.wav", 16'000, 1, std::vector<std::int16_t>(16'000, -2'000));
    auto log = std::make_shared<testing::FakeDeviceLog>();
    auto player = PreviewPlayer::open(ten_frames(dir),
                                      {{recording::AudioSourceKind::system, dir.path() / "system.wav"},
                                       {recording::AudioSourceKind::microphone, dir.path() / "mic.wav"}},
                                      {100, 100}, testing::fake_preview_device(log));
    ASSERT_TRUE(player);
    auto& p = **player;
    ASSERT_TRUE(wait_for([&] { return p.audio_formats().has_value(); })) << (p.snapshot().audio_note ? p.snapshot().audio_note->en : "");
    EXPECT_EQ(*p.audio_formats(), (std::vector<recording::TrackFormat>{{44'100, 2}, {16'000, 1}}));
    EXPECT_FALSE(p.snapshot().audio_note);
    // Both tracks are heard: 3,000 − 2,000 of 32,768 on either side.
    ASSERT_TRUE(wait_for([&] {
        std::lock_guard lock(log->mutex);
        // Samples 100 and 101 are read below as the two sides of one moment, so enough of them
        // must have arrived first.
        return log->samples.size() >= 200;
    }));
    {
        std::lock_guard lock(log->mutex);
        EXPECT_NEAR(log->samples[100], 1'000.0 / 32'768, 1e-4);
        EXPECT_NEAR(log->samples[101], 1'000.0 / 32'768, 1e-4);
    }
    // The picture moves on as the sound plays.
    ASSERT_TRUE(wait_for([&] { return p.snapshot().frame_serial >= 3; }));
}

TEST(PreviewPlayer, AudioModesNeedSoundAndARateTheModeCanPlay) {
    testing::TempDataDir dir;
    auto silent = PreviewPlayer::open(ten_frames(dir));
    ASSERT_TRUE(silent);
    // set_audio_modes returns the reason when it refuses and nothing when it accepts.
    EXPECT_EQ((*silent)->set_audio_modes(true, false)->en, "This media has no audio track to process");

    testing::write_pcm_wav(dir.path() / "system.wav", 48'000, 2, std::vector<std::int16_t>(96'000, 1'000));
    auto log = std::make_shared<testing::FakeDeviceLog>();
    auto player = PreviewPlayer::open(ten_frames(dir), {{recording::AudioSourceKind::system, dir.path() / "system.wav"}}, {},
                                      testing::fake_preview_device(log));
    ASSERT_TRUE(player);
    auto& p = **player;
    p.set_rate(2.5f);
    EXPECT_EQ(p.set_audio_modes(false, true)->en, "This audio processing mode supports rates from 0.5 to 2");
    // The refused call must leave both modes as they were. The rate of 2.5 is fine for plain
    // playback but above the modes' limit of 2.
    EXPECT_EQ(p.audio_modes(), std::pair(false, false));
    p.set_rate(1.5f);
    EXPECT_FALSE(p.set_audio_modes(true, false));
    EXPECT_EQ(p.audio_modes(), std::pair(true, false));
}

TEST(PreviewPlayer, ATrackThatCannotBePlayedLeavesAnAudioNoteAndThePictureStillPlays) {
    testing::TempDataDir dir;
    const auto video = ten_frames(dir);
    auto log = std::make_shared<testing::FakeDeviceLog>();
    // The video doubles as the microphone track. It exists and can be read but holds only
    // pictures, so the sound fails while the same file still plays.
    auto player = PreviewPlayer::open(video, {{recording::AudioSourceKind::microphone, video}}, {}, testing::fake_preview_device(log));
    ASSERT_TRUE(player);
    ASSERT_TRUE(wait_for([&] { return (*player)->snapshot().audio_note.has_value(); }));
    EXPECT_EQ((*player)->snapshot().audio_note->en, "Recording track contains no audio");
    ASSERT_TRUE(wait_for([&] { return (*player)->snapshot().frame_serial >= 10; }));
}

}  // namespace
}  // namespace brivanta::recording_window
