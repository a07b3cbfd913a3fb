#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pin/workspace/pin_workspace.hpp"

namespace brivanta::pin {

// How long a file the sweep took out of `pins` waits in the quarantine folder before it is
// deleted: long enough to notice that a database restored from a backup names files the newer
// database had let go, and to put them back.
inline constexpr std::chrono::hours kQuarantineGrace{24 * 14};

// A temporary file of the former layout's writer: "<legacy asset name>.tmp" (owned by the asset's
// pin) or "<workspace id>.tmp" (owned by none). It was given up when it has not been written for
// an hour.
inline constexpr std::chrono::seconds kLegacyTempAge{3600};
struct LegacyTempFile {
    std::string owner;  // empty for a workspace temporary
};
std::optional<LegacyTempFile> legacy_temp_file(std::string_view name);
// Whether the file may go: written more than an hour before `now` (a time in the future counts as
// fresh, an unreadable one keeps the file).
bool legacy_temp_abandoned(const std::filesystem::path& file, std::chrono::system_clock::time_point now);

struct SweepOptions {
    // The pin whose own window asks: its older versions go although its lease is held.
    std::optional<std::string_view> excluded_pin{};
    // Whether trimming was allowed to remove records (the relocation check passed); without it
    // nothing is taken out of `pins`.
    bool deletion_allowed = true;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
};

// Tidies the workspace after a committed change; never fails (a file it could not handle is
// looked at again next time):
// - a current-layout file in `pins` that no record names is moved into the quarantine folder
//   (never deleted at once), unless its stem belongs to a pin in use; the record's own files stay;
// - a quarantined file older than the grace period is deleted;
// - a publication's temporary file in `pins` that a crash left (its process gone, an hour old) is
//   deleted, and so is a given-up temporary file of the former layout in ".runtime" (unless its
//   pin is in use);
// - a lease file of a pin that is neither recorded nor in use is deleted under its own lock.
void sweep_pin_workspace_files(const std::filesystem::path& root, const PinWorkspace& workspace,
                               const SweepOptions& options = {});

}  // namespace brivanta::pin
