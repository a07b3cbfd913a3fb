#pragma once
// The staging folder of one recording, beside its destination: the take is written there, its
// recovery record says where it goes, and a lease held for the life of the recording tells a
// later start whether the folder belongs to a live recording or to one that was interrupted.
#include <filesystem>
#include <optional>

#include "core/error.hpp"
#include "core/file_io/file_identity.hpp"
#include "core/file_io/unique_fd.hpp"
#include "recording/recovery_manifest.hpp"

namespace brivanta::recording {

// ".brivanta-recording-": the prefix of every staging folder.
inline constexpr std::string_view kStagingPrefix = ".brivanta-recording-";

// The lease of a staging folder: an open-file-description lock on its "recovery.lease", which
// the kernel drops when its holder dies, however it dies. Busy when another holds it.
core::Result<core::UniqueFd> take_staging_lease(const std::filesystem::path& folder);

class RecordingStaging {
public:
    // Creates the folder (0700) beside `destination` with its record (phase preparing) and lease.
    static core::Result<RecordingStaging> prepare(const std::filesystem::path& destination);
    // Takes over an interrupted folder found by recovery, with the lease already held.
    static RecordingStaging adopt(std::filesystem::path folder, core::UniqueFd lease, RecoveryManifest manifest);

    RecordingStaging(RecordingStaging&&) noexcept = default;
    RecordingStaging& operator=(RecordingStaging&&) noexcept = default;

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path video_path() const { return directory_ / "video.mp4"; }
    std::filesystem::path destination() const { return directory_.parent_path() / manifest_.destination_name; }
    const RecoveryManifest& manifest() const { return manifest_; }

    // Rewrites the record with the new phase, flushed to the disk.
    core::Result<void> mark(StagingPhase phase);
    // Notes the identity of the staged video once its writer created it; publishing refuses a
    // file that is not that one.
    core::Result<void> register_video();
    // Flushes `file` (a staged file) and moves it beside the folder under the destination name or,
    // when that is taken, "<stem> (2)<ext>" … (never replacing anything); the name it got.
    core::Result<std::filesystem::path> publish(const std::filesystem::path& file);
    // Removes the folder and everything left in it; the lease goes with it.
    core::Result<void> remove();
    // A take that failed after frames were staged: the folder stays, marked interrupted, for the
    // next start to recover; the lease is let go.
    core::Result<void> keep_for_recovery();

private:
    RecordingStaging(std::filesystem::path directory, core::UniqueFd lease, RecoveryManifest manifest)
        : directory_(std::move(directory)), lease_(std::move(lease)), manifest_(std::move(manifest)) {}

    std::filesystem::path directory_;
    core::UniqueFd lease_;
    RecoveryManifest manifest_;
};

// Flushes a folder's entries (after a file was created, renamed or removed in it).
core::Result<void> sync_directory(const std::filesystem::path& folder);

}  // namespace brivanta::recording
