#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <variant>

#include "core/bilingual_text.hpp"
#include "core/cancel_token.hpp"
#include "core/error.hpp"
#include "recording/recording_recovery_copy.hpp"
#include "recording/recovery_scan.hpp"
#include "recording/recovery_verify.hpp"

// The History page's unfinished-recordings panel: its last scan, the last verification shown, its
// status line, the one scan or job that runs, and the budget for the next job. It only reads the
// staging folders; the one file it writes is a new copy the user named. Owned and changed on the
// UI thread; a worker gets only its job or its scan's cancel flag.
namespace brivanta::main_window {

// Raised from the UI thread, looked at by one worker; the object also names its scan or job.
using RecoveryCancelFlag = std::shared_ptr<const core::CancelSource>;

// One verify or save job, immutable once made except its cancel flag.
struct RecoveryJob {
    std::filesystem::path scanned_folder;
    std::filesystem::path session_folder;
    recording::RecoveryVerificationLimits limits;
    core::CancelSource cancel;
    bool is_save = false;
    recording::RecoveryFileKind file_kind = recording::RecoveryFileKind::video;
};
using RecoveryJobHandle = std::shared_ptr<const RecoveryJob>;

// A finished scan: the absolute folder it was made for and what it found.
struct RecoveryScanned {
    std::filesystem::path folder;
    recording::RecoveryScanReport report;
};
struct RecoveryScanCancelled {};
using RecoveryScanResult = std::variant<RecoveryScanned, core::BilingualText, RecoveryScanCancelled>;

// The last verification shown, under the file it names.
struct RecoveryShownOutcome {
    std::filesystem::path session_folder;
    recording::RecoveryFileKind file_kind = recording::RecoveryFileKind::video;
    recording::RecoveryVerificationReport report;
};

// What a job hands back.
struct RecoveryPreparedCopy {
    std::shared_ptr<recording::PreparedRecoveryCopy> copy;
};
struct RecoveryVerified {
    recording::RecoveryVerificationReport report;
};
struct RecoveryFailed {
    core::BilingualText message;
    std::optional<recording::RecoveryVerificationReport> report;
};
struct RecoveryNothingDone {};
using RecoveryOutcome = std::variant<RecoveryPreparedCopy, RecoveryVerified, RecoveryFailed, RecoveryNothingDone>;

// Where the panel stands now: the data directory's recordings folder made absolute (or why it
// cannot be), and whether the experimental media switch is on.
struct RecoverySource {
    core::Result<std::filesystem::path> folder;
    bool experimental = false;
};

// What the caller does after a finished job.
struct RecoveryJobEnd {
    bool rescan = false;
    // The saved copy's message, also for the window's status line.
    std::optional<core::BilingualText> saved;
};

// The save prompt's suggestion for `kind`: "recovered-" and the file's name.
std::string recovery_save_name(recording::RecoveryFileKind kind);
// A chosen name without an extension (a leading dot alone is none) gets ".mp4"; any other is kept.
std::filesystem::path recovery_save_target(std::filesystem::path chosen);

class RecoveryPanelState {
public:
    RecoveryPanelState() = default;
    RecoveryPanelState(const RecoveryPanelState&) = delete;
    RecoveryPanelState& operator=(const RecoveryPanelState&) = delete;
    // The window closes: what still runs is told to stop, as by `cancel`.
    ~RecoveryPanelState();

    bool is_open() const { return open_; }
    const std::optional<RecoveryScanned>& report() const { return report_; }
    const std::optional<core::BilingualText>& status() const { return status_; }
    const std::optional<RecoveryShownOutcome>& last_outcome() const { return last_outcome_; }
    const RecoveryCancelFlag& scan() const { return scan_; }
    const RecoveryJobHandle& job() const { return job_; }
    bool extended_budget() const { return extended_budget_; }
    bool rescan_requested() const { return rescan_requested_; }
    const recording::RecoveryVerificationLimits& limits() const;

    // Opens the panel; true when a scan should start now.
    bool open();
    // The flag of a new scan, none unless the panel is open and nothing runs.
    RecoveryCancelFlag start_scan();
    // A scan's result; true when a new scan should start now.
    bool finish_scan(const RecoveryCancelFlag& flag, RecoveryScanResult result, const RecoverySource& now);
    // A job for an eligible file of the current report, none otherwise (then with the status
    // that asks for a refresh when the panel could have started one).
    RecoveryJobHandle begin_job(const std::filesystem::path& session_folder, recording::RecoveryFileKind kind, bool is_save,
                                const RecoverySource& now);
    // The job is the panel's running one, not cancelled, and the folder and switch still hold.
    bool job_is_current(const RecoveryJobHandle& job, const RecoverySource& now) const;
    // A job's outcome; a prepared copy is published here when the job is still current.
    RecoveryJobEnd finish_job(const RecoveryJobHandle& job, RecoveryOutcome outcome, const std::function<RecoverySource()>& now);
    void cancel();
    void close();
    void toggle_budget();

private:
    void clear_results();

    std::optional<RecoveryShownOutcome> last_outcome_;
    std::optional<RecoveryScanned> report_;
    std::optional<core::BilingualText> status_;
    RecoveryCancelFlag scan_;
    RecoveryJobHandle job_;
    bool open_ = false;
    bool extended_budget_ = false;
    bool rescan_requested_ = false;
};

// A file row the panel offers its Verify and Save for: present, its identity matching the
// manifest, and an MP4 kind.
bool recovery_file_actionable(const recording::RecoveryFileEntry& entry);

}  // namespace brivanta::main_window
