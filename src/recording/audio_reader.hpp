#pragma once
// The decoder of a media file's audio stream, read forward from any point: either interleaved
// signed 16-bit stereo at 48 kHz, or (the native form, for the preview's own resampling) 32-bit
// float at the stream's own rate, mono kept mono and more channels folded to stereo.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/error.hpp"

namespace brivanta::recording {

inline constexpr int kAudioReaderRate = 48'000;
inline constexpr int kAudioReaderChannels = 2;

struct AudioChunk {
    std::vector<std::int16_t> samples;  // interleaved, kAudioReaderChannels a frame
    std::chrono::nanoseconds time{0};   // of the first sample
};

// The native form's samples.
struct FloatAudioChunk {
    std::vector<float> samples;       // interleaved, the reader's channel count a frame
    std::chrono::nanoseconds time{0};  // of the first sample
};

struct AudioReaderFormat {
    std::uint32_t rate = kAudioReaderRate;
    std::uint32_t channels = kAudioReaderChannels;
};

class AudioReader {
public:
    ~AudioReader();
    AudioReader(const AudioReader&) = delete;
    AudioReader& operator=(const AudioReader&) = delete;

    struct State;

private:
    friend core::Result<std::optional<std::unique_ptr<AudioReader>>> open_audio_reader(const std::filesystem::path&,
                                                                                       std::optional<int>);
    friend core::Result<std::optional<std::unique_ptr<AudioReader>>> open_native_audio_reader(const std::filesystem::path&,
                                                                                              std::optional<int>);
    friend core::Result<std::optional<AudioChunk>> read_audio_chunk(AudioReader&);
    friend core::Result<std::optional<FloatAudioChunk>> read_audio_floats(AudioReader&);
    friend AudioReaderFormat audio_reader_format(const AudioReader&);
    friend core::Result<void> seek_audio_reader(AudioReader&, std::chrono::nanoseconds);
    friend std::vector<int> audio_stream_numbers(const AudioReader&);
    explicit AudioReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// The source's default audio stream, or the stream numbered `stream`; none when the file has no
// audio stream (or none of that number).
core::Result<std::optional<std::unique_ptr<AudioReader>>> open_audio_reader(const std::filesystem::path& path,
                                                                          std::optional<int> stream = std::nullopt);
// The same stream in the native form: float samples at the stream's rate, one or two channels.
core::Result<std::optional<std::unique_ptr<AudioReader>>> open_native_audio_reader(const std::filesystem::path& path,
                                                                                 std::optional<int> stream = std::nullopt);
// The rate and channel count the reader gives.
AudioReaderFormat audio_reader_format(const AudioReader& reader);
// The numbers of the file's audio streams, in stream order (after the reader's open).
std::vector<int> audio_stream_numbers(const AudioReader& reader);
// The next decoded samples, none at the end of the stream.
core::Result<std::optional<AudioChunk>> read_audio_chunk(AudioReader& reader);
// The next samples of a native reader, none at the end of the stream.
core::Result<std::optional<FloatAudioChunk>> read_audio_floats(AudioReader& reader);
// Samples before `time` are skipped by the next reads.
core::Result<void> seek_audio_reader(AudioReader& reader, std::chrono::nanoseconds time);

}  // namespace brivanta::recording
