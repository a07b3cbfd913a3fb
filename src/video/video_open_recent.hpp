#pragma once
// The last 16 videos a viewer showed, in "video-recent.json" in the data folder: read strictly
// (a damaged file is reported and never overwritten), changed by read-modify-write under the
// store's cross-process lock so several viewer processes can share it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "core/environment.hpp"
#include "core/error.hpp"

namespace brivanta::video {

inline constexpr std::size_t kRecentVideoLimit = 16;
inline constexpr std::uint64_t kRecentVideoFileBytes = 2'097'152;

using RecentVideos = std::vector<std::filesystem::path>;

// The data folder of the settings (`BRIVANTA_DATA_DIR` honoured) joined with "video-recent.json".
core::Result<std::filesystem::path> recent_videos_file_path(const core::Environment& environment);

core::Result<RecentVideos> read_recent_video_file(const std::filesystem::path& file);
core::Result<std::filesystem::path> check_recent_video_path(const std::filesystem::path& video);
core::Result<RecentVideos> record_recent_video(const std::filesystem::path& file, const std::filesystem::path& video);
core::Result<RecentVideos> remove_recent_video(const std::filesystem::path& file, const std::filesystem::path& video);
core::Result<RecentVideos> clear_recent_videos(const std::filesystem::path& file);

struct RecentVideoLoad {};
struct RecentVideoRecord {
    std::filesystem::path path;
};
struct RecentVideoRemove {
    std::filesystem::path path;
};
struct RecentVideoClear {};
using RecentVideoRequest = std::variant<RecentVideoLoad, RecentVideoRecord, RecentVideoRemove, RecentVideoClear>;

core::Result<RecentVideos> run_recent_video_request(const std::filesystem::path& file, const RecentVideoRequest& request);

}  // namespace brivanta::video
