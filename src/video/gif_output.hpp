#pragma once
// The ways an export runs around its staging file: the viewer's range export (target checked
// first, the final move left to the UI thread) and the conversion of a whole recording.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "video/gif_export.hpp"

namespace brivanta::video {

struct FinishedGifExport {
    std::filesystem::path source;  // canonical
    std::filesystem::path target;  // the checked final path
    std::optional<GifStagingFile> staging;
    GifConversionStats report;
};

// Shared with the UI thread: set to cancel; progress in basis points (0 to 10,000).
struct GifExportShared {
    std::atomic<bool> cancelled{false};
    std::atomic<std::uint32_t> progress{0};
};

core::Result<void> gif_cancelled_error(const GifExportShared& shared);
core::Result<void> reject_gif_target_same_as_source(const std::filesystem::path& source, const std::filesystem::path& target);
core::Result<void> ensure_gif_target_absent(const std::filesystem::path& target);

// Runs on a background thread; nothing appears at the target until `publish_video_gif_export`.
core::Result<FinishedGifExport> export_video_range_to_gif(const std::filesystem::path& source,
                                                          const std::filesystem::path& target,
                                                          const GifExportOptions& options, GifExportShared& shared);
// On the UI thread once the job has ended: the published target path.
core::Result<std::filesystem::path> publish_video_gif_export(FinishedGifExport finished, const GifExportShared& shared);

// The console's conversion: the whole video at `fps`, no progress, no cancel, with the time of
// every stage and of the whole call.
core::Result<GifConversionStats> convert_video_file_to_gif(const std::filesystem::path& source,
                                                           const std::filesystem::path& target, std::uint32_t fps);

// The whole video at `fps`, published onto `target` without replacing anything.
core::Result<GifConversionStats> convert_recording_to_gif_file(const std::filesystem::path& source,
                                                            const std::filesystem::path& target, std::uint32_t fps,
                                                            const GifExportProgress& progress);

}  // namespace brivanta::video
