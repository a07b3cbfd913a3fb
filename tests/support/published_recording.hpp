#pragma once
// A recording as the recording engine publishes it (H.264 in a plain MP4, 30 frames a second, no
// sound) of `frames` pictures of one colour, for the tests of what reads finished recordings.
#include <filesystem>
#include <vector>

#include "recording/mp4_writer.hpp"
#include "recording/playable_remux.hpp"

namespace brivanta::testing {

// False when the writer or the remux failed.
inline bool write_published_recording(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height, int frames) {
    const auto staged = path.parent_path() / (path.filename().string() + ".staged");
    {
        auto writer = recording::Mp4Writer::open({.path = staged, .width = width, .height = height, .fps = 30, .bitrate = 1'000'000, .audio = false});
        if (!writer) return false;
        const std::vector<std::uint8_t> picture(static_cast<std::size_t>(width) * height * 4, 90);
        for (int k = 0; k < frames; ++k)
            if (!(*writer)->write_video(picture, width * 4, k)) return false;
        if (!(*writer)->finish()) return false;
    }
    const bool remuxed = recording::remux_playable_prefix(staged, path).has_value();
    std::filesystem::remove(staged);
    return remuxed;
}

}  // namespace brivanta::testing
