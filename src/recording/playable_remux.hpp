#pragma once
// Copies the readable part of a recording cut off by a crash into a complete MP4: packets are
// taken in order until the first that cannot be read, so a torn last fragment is left out.
#include <chrono>
#include <cstdint>
#include <filesystem>

#include "core/error.hpp"

namespace brivanta::recording {

struct RemuxSummary {
    std::uint64_t video_packets = 0;
    std::uint64_t audio_packets = 0;
    // The video's end: the last video packet's time plus its duration.
    std::chrono::nanoseconds video_duration{0};
};

// Fails when the source holds no video stream or no video packet; `destination` must not exist.
core::Result<RemuxSummary> remux_playable_prefix(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace brivanta::recording
