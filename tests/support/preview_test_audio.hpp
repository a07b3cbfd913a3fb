#pragma once
// What the tests of the preview's sound play into and from: 16-bit PCM WAV files of any rate and
// channel count, and an output device that keeps every sample written to it and plays it out at a
// steady pace of its own (never running dry, so nothing restarts under a test).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "recording/preview_audio_output.hpp"

namespace brivanta::testing {

// `samples` interleaved, `channels` a frame.
void write_pcm_wav(const std::filesystem::path& path, std::uint32_t rate, std::uint16_t channels, const std::vector<std::int16_t>& samples);

struct FakeDeviceLog {
    std::mutex mutex;
    std::vector<float> samples;  // as written, the device's channel count a frame
    int opened = 0;
    std::optional<std::string> default_endpoint = "fake";  // the device opened is "fake"
    std::uint32_t buffer_frames = 4'800;                   // what the device says its buffer holds
    std::uint64_t most_queued = 0;                         // the most frames ever waiting to be played
};

// A float device of `rate` and `channels`, the endpoint "fake", the default as the log says.
recording::PreviewAudioDevice fake_preview_device(std::shared_ptr<FakeDeviceLog> log, std::uint32_t rate = 48'000,
                                                  std::uint32_t channels = 2);

}  // namespace brivanta::testing
