#pragma once
// The videos a viewer steps through and the one it shows: every way of opening videos (the
// command line, a file chooser, a drop, a recent row) becomes one queue of at most 128 entries,
// each remembering whether its file was found playable.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/bilingual_text.hpp"
#include "core/error.hpp"

namespace brivanta::video {

inline constexpr std::size_t kVideoQueueLimit = 128;

struct VideoUnchecked {
    friend bool operator==(const VideoUnchecked&, const VideoUnchecked&) = default;
};
struct VideoReady {
    friend bool operator==(const VideoReady&, const VideoReady&) = default;
};
struct VideoFailed {
    core::BilingualText message;
    friend bool operator==(const VideoFailed&, const VideoFailed&) = default;
};
using VideoEntryStatus = std::variant<VideoUnchecked, VideoReady, VideoFailed>;

struct VideoQueueEntry {
    std::filesystem::path path;  // absolute, or as given when its text was refused
    VideoEntryStatus status;
};

struct VideoFileQueue {
    std::optional<std::uint64_t> current;
    std::vector<VideoQueueEntry> entries;
};

// None, or why the path's text cannot name a video.
std::optional<core::BilingualText> check_video_path_text(const std::filesystem::path& path);

// Relative paths are taken against the current folder; a refused path becomes a failed entry,
// more than 128 paths fail the whole build.
core::Result<VideoFileQueue> build_video_queue(std::span<const std::filesystem::path> paths);

// The entry's path when the viewer may open it: absolute and of valid text.
std::optional<std::filesystem::path> queue_entry_video_path(const VideoQueueEntry& entry);

// Moves the current entry by `step` without wrapping; the new index, none when nothing moved.
std::optional<std::uint64_t> step_video_queue(VideoFileQueue& queue, std::int64_t step);

// Records a check or playback outcome (none = fine); true when the shown status changed.
bool set_video_entry_status(VideoFileQueue& queue, std::uint64_t index, std::optional<core::BilingualText> outcome);

}  // namespace brivanta::video
