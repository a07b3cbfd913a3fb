#pragma once
// What the staging folders of a recordings folder hold, read without changing anything: each
// folder whose lease nobody holds is listed with its recovery record and the state of the ten
// files it can register. Problems become diagnostics; the scan never fails as a whole.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/bilingual_text.hpp"
#include "recording/recovery_file_kind.hpp"

namespace brivanta::recording {

enum class RecoveryDiagnosticKind : std::uint8_t {
    path_skipped = 0,
    directory_read = 1,
    missing_session_record = 2,
    recording_access_check = 3,
    manifest_read = 4,
    invalid_manifest = 5,
    media_inspection = 6,
    changed_during_scan = 7,
    entry_limit = 8,
    candidate_limit = 9,
    clock_error = 10,
};

struct RecoveryDiagnostic {
    std::filesystem::path path;
    core::BilingualText message;
    RecoveryDiagnosticKind kind = RecoveryDiagnosticKind::path_skipped;
};

enum class RecoveryFileStatus : std::uint8_t { missing = 0, present = 1, skipped = 2, inspection_failed = 3 };
// Against what the recovery record registers: 0 differs, 1 matches, 2 nothing registered.
enum class RecoveryCheck : std::uint8_t { differs = 0, matches = 1, not_registered = 2 };

struct RecoveryFileEntry {
    RecoveryFileKind kind = RecoveryFileKind::video;
    RecoveryFileStatus status = RecoveryFileStatus::missing;
    std::optional<std::uint64_t> size;
    std::optional<std::chrono::system_clock::time_point> written;
    // The record registers the identity of the video alone, and no sizes or write times: the
    // staged files grow after it was written.
    RecoveryCheck identity = RecoveryCheck::not_registered;
};

struct RecoverySession {
    std::filesystem::path folder;
    std::vector<RecoveryFileEntry> files; // one per kind, in kind order
    std::int64_t created_unix_seconds = 0;
    std::int64_t expires_unix_seconds = 0;
    bool expired = false;
    std::string phase; // "created", "recording" or "incomplete"
};

struct RecoveryScanReport {
    std::vector<RecoverySession> sessions;
    std::vector<RecoveryDiagnostic> diagnostics; // at most kRecoveryDiagnosticsKept
    std::uint64_t entries_checked = 0;
    std::uint64_t candidates = 0;
    std::uint64_t active_skipped = 0;
    std::uint64_t omitted_diagnostics = 0;
    bool truncated = false;
    bool cancelled = false;
};

inline constexpr std::size_t kRecoveryDiagnosticsKept = 128;
inline constexpr std::uint64_t kRecoveryEntryLimit = 2'048;
inline constexpr std::uint64_t kRecoveryCandidateLimit = 64;
// How long an interrupted take's folder is meant to be kept: the record's creation plus this.
inline constexpr std::chrono::hours kStagingRetention{24 * 7};

// `folder` must be absolute. `cancelled` is asked before every entry and every candidate; once it
// answers true the scan stops and marks the report cancelled.
RecoveryScanReport scan_recovery_sessions(const std::filesystem::path& folder, std::chrono::system_clock::time_point now,
                                          const std::function<bool()>& cancelled);

}  // namespace brivanta::recording
