/*
 * Plays generated tones through the preview audio engine on a real sound server and judges the
 * result by recording what the null sink played. A test starts an engine, then steers it only
 * through its shared state, with a higher serial for each new command. Because the engine works on
 * its own time, the tests poll the position or sleep before they measure. They need parec, ffmpeg
 * and a sink called lumetra_null.
 */
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "recording/preview_audio.hpp"
#include "support/command_output.hpp"
#include "support/preview_test_audio.hpp"
#include "support/sink_listener.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

using namespace std::chrono_literals;

// The loudest sample the null sink played in a quarter of a second.
int loudest_sound(const std::filesystem::path& folder) {
    // At 4 bytes per stereo frame, 48,000 bytes are 12,000 frames, or 0.25 s at 48 kHz. The
    // redirection empties the file first, so a second call in the same folder never reads the
    // earlier take, and timeout ends a capture that stalls after 3 s.
    const auto file = folder / "heard.raw";
    (void)std::system(("timeout 3 parec -d lumetra_null.monitor --raw --format=s16le --rate=48000 --channels=2 | head -c 48000 > '" +
                       file.string() + "'")
                          .c_str());
    std::ifstream in(file, std::ios::binary);
    int loudest = 0;
    for (char bytes[2]; in.read(bytes, 2);) {
        // Low byte first. Both bytes go through an unsigned type, or a low byte of 0x80 and up
        // would be sign-extended over the high one. Bytes 00 E0 give 0xE000, which is -8,192.
        const auto sample = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[0]) | (static_cast<std::uint8_t>(bytes[1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

TEST(PreviewAudioDisplay, ARecordingsTrackIsHeardOnTheSoundServerAndItsPositionAdvances) {
    testing::TempDataDir dir;
    // Two seconds of a 440 Hz tone at 44.1 kHz (not the output's rate), at a quarter of full scale.
    std::vector<std::int16_t> tone;
    for (int i = 0; i < 88'200; ++i) {
        const auto s = static_cast<std::int16_t>(8'192 * std::sin(2 * M_PI * 440 * i / 44'100.0));
        tone.insert(tone.end(), {s, s});
    }
    testing::write_pcm_wav(dir.path() / "system.wav", 44'100, 2, tone);
    testing::SinkListener listener;
    ASSERT_TRUE(listener.ready());
    auto engine = start_recording_preview_audio({{AudioSourceKind::system, dir.path() / "system.wav"}}, {100, 100});
    ASSERT_TRUE(engine && *engine);
    PreviewAudioShared& shared = (*engine)->shared();
    shared.sync(1, 0ns, true, 1.0);
    std::optional<PreviewPosition> heard;
    // Waits up to 300 × 10 ms for the position to pass 100 ms, since the first position only
    // appears some time after the command.
    for (int i = 0; i < 300 && !(heard && heard->position > 100ms); ++i) {
        std::this_thread::sleep_for(10ms);
        heard = shared.position();
    }
    ASSERT_TRUE(heard) << (shared.text() ? shared.text()->en : "no text");
    EXPECT_GT(heard->position, 100ms);
    EXPECT_GT(loudest_sound(dir.path()), 1'000) << (shared.text() ? shared.text()->en : "no text");
    // Paused, the device stays quiet and the position holds.
    shared.sync(2, std::nullopt, false, 1.0);
    // Gives sound that was already queued time to play out, so that the capture holds only the
    // pause.
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(loudest_sound(dir.path()), 100);
    EXPECT_EQ(shared.track_formats(), (std::vector<TrackFormat>{{44'100, 2}}));
}

TEST(PreviewAudioDisplay, AMediaFilesSoundTurnedOffAndOnAgainIsHeardAgain) {
    testing::TempDataDir dir;
    std::vector<std::int16_t> tone;
    for (int i = 0; i < 480'000; ++i) {
        const auto s = static_cast<std::int16_t>(8'192 * std::sin(2 * M_PI * 440 * i / 48'000.0));
        tone.insert(tone.end(), {s, s});
    }
    testing::write_pcm_wav(dir.path() / "tone.wav", 48'000, 2, tone);
    // No low-latency listener: the null sink renders far ahead, as an idle server may.
    ASSERT_EQ(testing::run_output("ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=10 -f lavfi -i "
                    "sine=frequency=440:sample_rate=48000 -t 10 -pix_fmt yuv420p -c:a aac '" + (dir.path() / "a.mp4").string() + "' && echo made"), "made\n");
    auto engine = start_media_preview_audio(dir.path() / "a.mp4");
    ASSERT_TRUE(engine && *engine);
    PreviewAudioShared& shared = (*engine)->shared();
    shared.sync(1, 0ns, true, 1.0);
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(loudest_sound(dir.path()), 1'000) << (shared.text() ? shared.text()->en : "no text");
    shared.select(2, {PreviewAudioSelectionKind::audio_off, 0}, 1s, true, 1.0);
    std::this_thread::sleep_for(300ms);
    EXPECT_LT(loudest_sound(dir.path()), 100);
    // With the sound off the formats are an empty list, which differs from no list at all, the
    // answer while a selection is still opening.
    EXPECT_EQ(shared.track_formats(), std::vector<TrackFormat>{});
    shared.select(3, {PreviewAudioSelectionKind::first_audio_stream, 0}, 2s, true, 1.0);
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(loudest_sound(dir.path()), 1'000) << (shared.text() ? shared.text()->en : "no text");
    EXPECT_FALSE(shared.opening());
    ASSERT_TRUE(shared.position());
    // The new selection was given 2 s as its position, so playback counts on from there and not
    // from where the first stream stopped.
    EXPECT_GE(shared.position()->position, 2s);
}

}  // namespace
}  // namespace brivanta::recording
