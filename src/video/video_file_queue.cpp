/*
 * Builds the list of videos to step through, moves within it and records how each entry fared. A
 * path with unusable text becomes a failed entry in its place, while an unusable base folder or
 * too many paths refuse the whole queue. The file itself is not opened here: new entries stay
 * unchecked until a caller reports an outcome. Stepping stops at either end.
 */
#include "video/video_file_queue.hpp"

#include <limits>
#include <string>
#include <system_error>

namespace brivanta::video {

namespace {

bool has_nul(const std::filesystem::path& path) { return path.native().find('\0') != std::string::npos; }

}  // namespace

std::optional<core::BilingualText> check_video_path_text(const std::filesystem::path& path) {
    if (path.empty() || has_nul(path))
        return core::BilingualText{"视频文件路径为空或含无效字符", "The video path is empty or contains invalid characters"};
    // Linux paths have no drive prefix, so no path is relative to a drive's own folder.
    return std::nullopt;
}

core::Result<VideoFileQueue> build_video_queue(std::span<const std::filesystem::path> paths) {
    std::error_code failed;
    const std::filesystem::path base = std::filesystem::current_path(failed);
    if (failed) return core::Error::untranslated(core::ErrorKind::io, failed.message());
    if (!base.is_absolute() || has_nul(base))
        return core::Error::bad_input({"视频队列的基准目录必须是有效的绝对路径", "The video queue needs a valid absolute base folder"});
    // Checked before any entry is made, so an oversized request yields an error and not a
    // shortened queue.
    if (paths.size() > kVideoQueueLimit)
        return core::Error::bad_input({"一次最多打开 " + std::to_string(kVideoQueueLimit) + " 个视频文件",
                                       "Open up to " + std::to_string(kVideoQueueLimit) + " video files at a time"});
    VideoFileQueue queue;
    for (const std::filesystem::path& path : paths) {
        if (auto message = check_video_path_text(path)) {
            queue.entries.push_back({path, VideoFailed{std::move(*message)}});
        } else {
            // With the base /videos, clips/a.mp4 becomes /videos/clips/a.mp4. Fixing the path now
            // keeps it valid if the current folder changes later.
            queue.entries.push_back({path.is_absolute() ? path : base / path, VideoUnchecked{}});
        }
    }
    // An empty queue keeps no current entry, which stepping relies on.
    if (!queue.entries.empty()) queue.current = 0;
    return queue;
}

std::optional<std::filesystem::path> queue_entry_video_path(const VideoQueueEntry& entry) {
    // Refused entries keep their path as given, so both the form and the text are checked again
    // here.
    if (!entry.path.is_absolute() || check_video_path_text(entry.path)) return std::nullopt;
    return entry.path;
}

std::optional<std::uint64_t> step_video_queue(VideoFileQueue& queue, std::int64_t step) {
    if (!queue.current || queue.entries.empty()) return std::nullopt;
    const std::uint64_t current = *queue.current;
    std::uint64_t target = 0;
    if (step < 0) {
        // Negating the smallest 64-bit value would overflow, so its magnitude, 2 to the 63rd, is
        // written out.
        const std::uint64_t back = step == std::numeric_limits<std::int64_t>::min()
                                       ? std::uint64_t{1} << 63
                                       : static_cast<std::uint64_t>(-step);
        // From entry 2 a step of -5 gives 0; the comparison comes first because the unsigned
        // subtraction would wrap.
        target = back >= current ? 0 : current - back;
    } else {
        const auto forward = static_cast<std::uint64_t>(step);
        target = forward > std::numeric_limits<std::uint64_t>::max() - current ? std::numeric_limits<std::uint64_t>::max()
                                                                              : current + forward;
    }
    // The queue is known not to be empty here, so the last index exists. With 4 entries, a step of
    // 9 from entry 1 reaches 10 and is cut to 3.
    target = std::min<std::uint64_t>(target, queue.entries.size() - 1);
    // A step of 0, or one against an end already reached, counts as no move.
    if (target == current) return std::nullopt;
    queue.current = target;
    return target;
}

bool set_video_entry_status(VideoFileQueue& queue, std::uint64_t index, std::optional<core::BilingualText> outcome) {
    if (index >= queue.entries.size()) return false;
    VideoQueueEntry& entry = queue.entries[index];
    VideoEntryStatus next = VideoReady{};
    // Unusable path text outweighs the reported outcome, so such an entry cannot become ready.
    if (auto refused = check_video_path_text(entry.path)) {
        next = VideoFailed{std::move(*refused)};
    } else if (outcome) {
        next = VideoFailed{std::move(*outcome)};
    }
    // Must be compared before the move below empties the new status. Two failures with different
    // messages count as a change.
    const bool changed = next != entry.status;
    entry.status = std::move(next);
    return changed;
}

}  // namespace brivanta::video
