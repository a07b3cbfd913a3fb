// Records the display and the system sound as a user would: a clock in a terminal window and a
// 440 Hz tone playing into the null sink, through the recording peer in a process of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "platform/process.hpp"
#include "recording/audio_devices.hpp"
#include "recording/video_reader.hpp"
#include "support/command_output.hpp"
#include "support/media_probe.hpp"
#include "support/sink_listener.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

using std::chrono::milliseconds;
using testing::run_output;

// A terminal at the top-left corner printing the time ten times a second, and the tone. The sink
// is kept rendering in small blocks, so that the recording's sound starts with its clock whenever
// it connects, as it would on a desktop where something already listens or plays.
struct Scene {
    std::optional<platform::Process> clock;
    std::optional<testing::SinkListener> sink;
    Scene() {
        platform::SpawnOptions options;
        options.program = "/usr/bin/xterm";
        options.arguments = {"-geometry", "80x30+0+0", "-fa", "Monospace", "-fs", "20", "-e", "sh", "-c",
                             "while :; do date +%T.%N; sleep 0.1; done"};
        auto started = platform::Process::spawn(options);
        if (started) clock = std::move(*started);
        (void)run_output("pactl load-module module-sine frequency=440 sink=lumetra_null");
        sink.emplace();
        std::this_thread::sleep_for(milliseconds(1500));
    }
    ~Scene() {
        if (clock) {
            (void)clock->kill(SIGKILL);
            (void)clock->wait(5000);
        }
    }
};

struct Take {
    std::filesystem::path file;
    long frames = 0;
    long active_ms = 0;
};

Take record(const testing::TempDataDir& dir, const std::vector<std::string>& extra) {
    std::string command = testing::test_peer_path("recording_peer").string() + " " + (dir.path() / "take.mp4").string() +
                          " 3 live 0 0 640 480";
    for (const auto& e : extra) command += " " + e;
    const std::string out = run_output(command);
    Take take;
    char file[4096] = {};
    if (std::sscanf(out.c_str(), "frames=%ld ms=%ld file=%4095s", &take.frames, &take.active_ms, file) == 3) take.file = file;
    return take;
}

std::vector<std::vector<std::uint8_t>> decoded_frames(const std::filesystem::path& file) {
    std::vector<std::vector<std::uint8_t>> frames;
    auto reader = open_video_reader_with_fallback(file);
    if (!reader) return frames;
    while (auto frame = read_video_frame(**reader)) {
        if (!frame->has_value()) break;
        frames.push_back(std::move((*frame)->pixels));
    }
    return frames;
}

TEST(RecordingDisplay, RecordsTheRegionAndItsSound) {
    Scene scene;
    ASSERT_TRUE(scene.clock.has_value());
    ASSERT_TRUE(scene.sink->ready());
    // The microphone is the server's default source, here the null sink's monitor: the same tone
    // reaches the mix through both sources.
    for (const std::vector<std::string>& sources : {std::vector<std::string>{"--audio"}, std::vector<std::string>{"--audio", "--microphone"}}) {
        SCOPED_TRACE(sources.size());
        testing::TempDataDir dir;
        const Take take = record(dir, sources);
        ASSERT_FALSE(take.file.empty());
        const auto streams = testing::probe_streams(take.file);
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].codec_name, "h264");
        EXPECT_EQ(streams[0].width, 640);
        EXPECT_EQ(streams[0].height, 480);
        // Paced at the chosen rate: never more frames than slots of active time. How many slots a
        // loaded machine misses is a speed figure (bench/record_vs_x11grab.sh), not checked here.
        const double slots = static_cast<double>(take.active_ms) * 30 / 1000;
        EXPECT_LE(static_cast<double>(streams[0].frames), slots + 1);
        EXPECT_GE(static_cast<double>(streams[0].frames), slots / 2);
        EXPECT_EQ(streams[0].frames, take.frames);
        EXPECT_EQ(streams[1].codec_name, "aac");
        EXPECT_EQ(streams[1].sample_rate, 48000);
        EXPECT_EQ(streams[1].channels, 2);
        const auto audio = testing::decode_mono_audio(take.file, 8000);
        ASSERT_GT(audio.size(), 22000u);
        // The tone runs through the take, from its first quarter second to its last.
        for (const auto& [from, to] : {std::pair{2000, 8000}, std::pair{8000, 16000}, std::pair{16000, 22000}}) {
            EXPECT_NEAR(testing::dominant_frequency({audio.begin() + from, audio.begin() + to}, 8000, 100, 2000), 440, 2) << from;
        }

        // The clock advanced: the last picture is not the first.
        const auto frames = decoded_frames(take.file);
        ASSERT_GE(frames.size(), 60u);
        EXPECT_NE(frames.front(), frames.back());
    }
}

TEST(RecordingDisplay, APauseShortensTheVideo) {
    Scene scene;
    ASSERT_TRUE(scene.sink->ready());
    testing::TempDataDir dir;
    // Three seconds of recording with a one-second pause after the first.
    const Take take = record(dir, {"--audio", "--pause", "1000", "1000"});
    ASSERT_FALSE(take.file.empty());
    const auto streams = testing::probe_streams(take.file);
    ASSERT_EQ(streams.size(), 2u);
    // The paused second is not recording time: the take lasts three seconds, not four.
    EXPECT_NEAR(static_cast<double>(take.active_ms), 3000, 250);
    EXPECT_LE(static_cast<double>(streams[0].frames), static_cast<double>(take.active_ms) * 30 / 1000 + 1);
    const auto audio = testing::decode_mono_audio(take.file, 8000);
    EXPECT_NEAR(static_cast<double>(audio.size()) / 8000, 3.0, 0.2);
}

TEST(RecordingDisplay, ListsTheServersOutputsAndFallsBackWhenOneGoes) {
    const std::string module = run_output("pactl load-module module-null-sink sink_name=lumetra_second sink_properties=device.description=Second");
    const auto outputs = list_audio_endpoints(AudioDirection::output);
    ASSERT_TRUE(outputs) << outputs.error().message().en;
    ASSERT_EQ(outputs->size(), 2u);
    EXPECT_EQ((*outputs)[0].id, "lumetra_null");
    EXPECT_TRUE((*outputs)[0].is_default);
    EXPECT_EQ((*outputs)[1].id, "lumetra_second");
    EXPECT_EQ((*outputs)[1].name, "Second");
    EXPECT_FALSE((*outputs)[1].is_default);
    const auto pinned = open_audio_endpoint(AudioDirection::output, "lumetra_second");
    ASSERT_TRUE(pinned);
    EXPECT_EQ(pinned->record_from, "lumetra_second.monitor");
    EXPECT_FALSE(pinned->fallback.has_value());

    (void)run_output("pactl unload-module " + module);
    const auto gone = open_audio_endpoint(AudioDirection::output, "lumetra_second");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->device.id, "lumetra_null");
    EXPECT_EQ(gone->record_from, "lumetra_null.monitor");
    EXPECT_EQ(gone->fallback, EndpointError{EndpointError::Kind::not_found});
    EXPECT_EQ(gone->requested_id, "lumetra_second");
}

}  // namespace
}  // namespace brivanta::recording
