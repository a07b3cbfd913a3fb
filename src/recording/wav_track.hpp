#pragma once
// One captured sound source kept as its own WAV track beside the video while recording: 48 kHz
// stereo 16-bit PCM behind a 44-byte header whose sizes are written when the track is finished
// (an unfinished track says 36 and 0). The writer holds a write lock on the file for its whole
// life, so that a reader (which takes a read lock) never reads a track that is still written.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::recording {

// The largest data chunk: its size + 36 must still fit the RIFF size.
inline constexpr std::uint32_t kWavMaxDataBytes = 0xFFFFFFD8;

// The 44-byte header of a track holding `data_bytes` of samples.
std::vector<std::uint8_t> wav_track_header(std::uint32_t data_bytes);

class WavTrackWriter {
public:
    // Creates the file (never replacing one) with the header of an unfinished track.
    static core::Result<WavTrackWriter> create(const std::filesystem::path& path);

    // Appends interleaved left/right samples (clamped to −1..1, scaled by 32767, truncated; NaN is
    // silence). An odd count or one past the size limit writes nothing.
    core::Result<void> write(std::span<const float> samples);
    // Flushes the samples, writes the final sizes into the header, flushes it to the disk and
    // closes the file.
    core::Result<void> finish();

    std::uint64_t data_bytes() const { return data_bytes_; }

private:
    explicit WavTrackWriter(core::UniqueFd fd) : fd_(std::move(fd)) {}
    core::Result<void> flush();

    core::UniqueFd fd_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t data_bytes_ = 0;  // written (buffered or not) so far
};

}  // namespace brivanta::recording
