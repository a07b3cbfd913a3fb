#include "main_window/state/history_recovery.hpp"

namespace brivanta::main_window {
namespace {

bool folder_is(const core::Result<std::filesystem::path>& folder, const std::filesystem::path& expected) {
    return folder && *folder == expected;
}

}  // namespace

std::string recovery_save_name(recording::RecoveryFileKind kind) { return "recovered-" + recording::recovery_file_name(kind); }

std::filesystem::path recovery_save_target(std::filesystem::path chosen) {
    if (!chosen.has_extension()) chosen += ".mp4";
    return chosen;
}

bool recovery_file_actionable(const recording::RecoveryFileEntry& entry) {
    return entry.status == recording::RecoveryFileStatus::present && entry.identity == recording::RecoveryCheck::matches &&
           recording::is_recovery_mp4_kind(entry.kind);
}

RecoveryPanelState::~RecoveryPanelState() { cancel(); }

const recording::RecoveryVerificationLimits& RecoveryPanelState::limits() const {
    return extended_budget_ ? recording::kRecoveryExtendedBudget : recording::kRecoveryStandardBudget;
}

bool RecoveryPanelState::open() {
    const bool was_open = open_;
    open_ = true;
    // A scan or job cancelled by an earlier close is followed by a fresh scan once it ends; one
    // still going simply finishes into the panel.
    if (scan_) {
        rescan_requested_ = scan_->is_cancelled();
        return false;
    }
    if (job_) {
        rescan_requested_ = job_->cancel.is_cancelled();
        return false;
    }
    return !was_open || !report_;
}

void RecoveryPanelState::clear_results() {
    report_.reset();
    last_outcome_.reset();
    status_.reset();
}

RecoveryCancelFlag RecoveryPanelState::start_scan() {
    if (!open_ || scan_ || job_) return nullptr;
    scan_ = std::make_shared<const core::CancelSource>();
    rescan_requested_ = false;
    clear_results();
    return scan_;
}

bool RecoveryPanelState::finish_scan(const RecoveryCancelFlag& flag, RecoveryScanResult result, const RecoverySource& now) {
    if (!flag || flag != scan_) return false;
    scan_.reset();
    if (std::exchange(rescan_requested_, false)) return open_;
    if (!open_) return false;
    if (flag->is_cancelled() || std::holds_alternative<RecoveryScanCancelled>(result)) {
        status_ = core::BilingualText{"扫描已取消", "Scan cancelled"};
    } else if (const auto* error = std::get_if<core::BilingualText>(&result)) {
        status_ = core::BilingualText{"无法扫描未完成录制：" + error->zh, "Cannot scan unfinished recordings: " + error->en};
    } else if (auto* scanned = std::get_if<RecoveryScanned>(&result)) {
        if (!folder_is(now.folder, scanned->folder))
            status_ = core::BilingualText{"录屏库路径已变化，请刷新后查看。", "The recording folder changed. Refresh to scan it."};
        else if (scanned->report.cancelled)
            status_ = core::BilingualText{"扫描已取消", "Scan cancelled"};
        else
            report_ = std::move(*scanned);
    }
    return false;
}

RecoveryJobHandle RecoveryPanelState::begin_job(const std::filesystem::path& session_folder, recording::RecoveryFileKind kind,
                                                bool is_save, const RecoverySource& now) {
    if (!open_ || scan_ || job_ || !report_) return nullptr;
    bool eligible = false;
    for (const auto& session : report_->report.sessions)
        if (session.folder == session_folder)
            for (const auto& entry : session.files)
                if (entry.kind == kind && recovery_file_actionable(entry)) eligible = true;
    if (!eligible || !folder_is(now.folder, report_->folder) || !now.experimental) {
        status_ = core::BilingualText{"当前来源已变化，请刷新后重试。", "The source changed. Refresh before trying again."};
        return nullptr;
    }
    auto job = std::make_shared<RecoveryJob>();
    job->scanned_folder = report_->folder;
    job->session_folder = session_folder;
    job->limits = limits();
    job->is_save = is_save;
    job->file_kind = kind;
    job_ = std::move(job);
    last_outcome_.reset();
    status_.reset();
    return job_;
}

bool RecoveryPanelState::job_is_current(const RecoveryJobHandle& job, const RecoverySource& now) const {
    return open_ && now.experimental && job_ && job_ == job && !job->cancel.is_cancelled() && folder_is(now.folder, job->scanned_folder);
}

RecoveryJobEnd RecoveryPanelState::finish_job(const RecoveryJobHandle& job, RecoveryOutcome outcome,
                                              const std::function<RecoverySource()>& now) {
    RecoveryJobEnd end;
    if (!job || job != job_) return end; // a prepared copy goes unpublished with the outcome
    const bool current = job_is_current(job, now());
    bool said = false;
    if (current) {
        const auto shown = [&](recording::RecoveryVerificationReport report) {
            last_outcome_ = RecoveryShownOutcome{job->session_folder, job->file_kind, std::move(report)};
        };
        if (auto* prepared = std::get_if<RecoveryPreparedCopy>(&outcome)) {
            auto published = recording::publish_recovery_copy(*prepared->copy, [&] { return job_is_current(job, now()); });
            if (published) {
                const core::BilingualText saved{"已另存验证通过的 MP4：" + *published, "Verified MP4 saved: " + *published};
                status_ = saved;
                end.saved = saved;
            } else {
                const auto message = recording::recovery_copy_failure_text(published.error());
                status_ = core::BilingualText{"另存失败：" + message.zh, "Save failed: " + message.en};
            }
            shown(prepared->copy->report());
            said = true;
        } else if (auto* verified = std::get_if<RecoveryVerified>(&outcome)) {
            shown(std::move(verified->report));
            said = true;
        } else if (auto* failed = std::get_if<RecoveryFailed>(&outcome)) {
            status_ = core::BilingualText{"操作失败：" + failed->message.zh, "Operation failed: " + failed->message.en};
            if (failed->report) shown(std::move(*failed->report));
            said = true;
        }
    }
    if (!said && open_) {
        if (job->cancel.is_cancelled())
            status_ = core::BilingualText{"操作已取消，原始数据保留。", "Operation canceled; source data kept."};
        else if (current)
            status_ = core::BilingualText{"未另存文件，原始数据保留。", "No file saved; source data kept."};
        else
            status_ = core::BilingualText{"来源或页面已变化，请刷新后重试。", "The source or page changed. Refresh before trying again."};
    }
    job_.reset();
    end.rescan = std::exchange(rescan_requested_, false) && open_;
    return end;
}

void RecoveryPanelState::cancel() {
    rescan_requested_ = false;
    if (scan_) scan_->cancel_and_drop();
    if (job_) job_->cancel.cancel_and_drop();
}

void RecoveryPanelState::close() {
    open_ = false;
    cancel();
}

void RecoveryPanelState::toggle_budget() {
    if (!scan_ && !job_) extended_budget_ = !extended_budget_;
}

}  // namespace brivanta::main_window
