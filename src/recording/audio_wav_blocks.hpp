#pragma once
// Reads a recording's WAV track back in blocks, for mixing the sources after the take. The track
// must be a regular file (no link), not locked by a writer (the recording takes a write lock while
// it writes), in exactly the format the recording writes, and must not change while it is read:
// its size and modification time are compared before and after every block.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::recording {

class WavTrackReader {
public:
    static core::Result<WavTrackReader> open(const std::filesystem::path& path);

    // The next min(frames, frames left) frames (1 to 48,000 asked) as interleaved left/right
    // samples scaled by 2^-15; empty once every frame was read. A failed read leaves the position.
    core::Result<std::vector<float>> read(std::uint32_t frames);
    // The file is still the one opened: same size, same modification time.
    core::Result<void> verify_unchanged() const;

    std::uint64_t total_frames() const { return total_frames_; }
    std::uint64_t frames_read() const { return frames_read_; }

private:
    WavTrackReader() = default;

    core::UniqueFd fd_;
    std::uint64_t size_ = 0;
    std::int64_t modified_ns_ = 0;
    std::uint64_t data_offset_ = 0;
    std::uint64_t total_frames_ = 0;
    std::uint64_t frames_read_ = 0;
};

}  // namespace brivanta::recording
