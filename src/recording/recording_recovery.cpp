/*
 * Turns staging folders left by interrupted recordings into published MP4s. Candidate folders are
 * gathered by name first, then handled one by one: take the lease, read the manifest, remux the
 * readable part of the staged video, publish it, and remove the folder last. A failure at any step
 * ends the work on that folder alone and is reported, while the others go on.
 */
#include "recording/recording_recovery.hpp"

#include <string_view>
#include <system_error>

#include "core/file_io/bounded_read.hpp"
#include "recording/playable_remux.hpp"
#include "recording/recording_staging.hpp"

namespace brivanta::recording {
namespace {

constexpr std::uint64_t kManifestBudget = 64 * 1024;

// An empty optional means there was nothing to report: either the lease is held elsewhere or there
// was no staged video. Errors leave through BRIVANTA_TRY before the removal at the end is reached.
core::Result<std::optional<RecoveredRecording>> recover_folder(const std::filesystem::path& folder) {
    auto lease = take_staging_lease(folder);
    if (!lease) {
        if (lease.error().kind() == core::ErrorKind::busy) return std::nullopt;
        return std::unexpected(std::move(lease).error());
    }
    BRIVANTA_TRY(auto bytes, core::read_file_bounded(folder / "recovery.json",
                                                     {.budget_bytes = kManifestBudget, .what = {"读取恢复记录", "reading the recovery record"}}));
    BRIVANTA_TRY(auto manifest, read_recovery_manifest({reinterpret_cast<const char*>(bytes.data()), bytes.size()}));
    auto staging = RecordingStaging::adopt(folder, std::move(*lease), std::move(manifest));
    BRIVANTA_TRY(auto video, core::read_path_identity(staging.video_path()));
    if (!video) {
        BRIVANTA_TRY_VOID(staging.remove());
        return std::nullopt;
    }
    const auto recovered = folder / "recovered.mp4";
    std::error_code ignored;
    std::filesystem::remove(recovered, ignored);  // a recovery cut off earlier
    BRIVANTA_TRY(auto summary, remux_playable_prefix(staging.video_path(), recovered));
    // Publishing comes before removal, so the staged video is still there if publishing fails.
    BRIVANTA_TRY(auto published, staging.publish(recovered));
    BRIVANTA_TRY_VOID(staging.remove());
    return RecoveredRecording{std::move(published), summary.video_duration};
}

}  // namespace

RecoveryReport recover_interrupted_recordings(const std::filesystem::path& folder) {
    RecoveryReport report;
    std::error_code error;
    // Collected before any recovery, because recovering removes folders from the very directory
    // being iterated.
    std::vector<std::filesystem::path> candidates;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code status_error;
        // is_directory follows links, so a link to a directory needs the separate test to be
        // refused.
        if (name.starts_with(kStagingPrefix) && entry.is_directory(status_error) && !entry.is_symlink(status_error))
            candidates.push_back(entry.path());
    }
    if (error) {
        report.problems.push_back(core::Error::from_errno(error.value(), {"读取录屏目录", "reading the recordings folder"}));
        return report;
    }
    for (const auto& candidate : candidates) {
        auto recovered = recover_folder(candidate);
        if (!recovered) report.problems.push_back(std::move(recovered).error());
        else if (*recovered) report.recovered.push_back(std::move(**recovered));
    }
    return report;
}

}  // namespace brivanta::recording
