// The unfinished-recordings panel's operations: when its scan and jobs run, with which inputs, and
// what their results do to the page. One worker at a time; a result comes back through a weak
// handle and is dropped when the window is gone.
#include <chrono>
#include <exception>
#include <system_error>

#include "main_window/main_window_view.hpp"
#include "recording/recording_library_model.hpp"
#include "settings/ui_language.hpp"
#include "ui/file_dialog.hpp"

namespace brivanta::main_window {
namespace {

// The recordings folder made absolute lexically, links left as they are.
core::Result<std::filesystem::path> absolute_recordings_folder(const std::filesystem::path& data_dir) {
    std::error_code error;
    auto folder = std::filesystem::absolute(recording::recordings_folder(data_dir), error);
    if (error) return core::Error::from_errno(error.value(), {"解析录屏目录", "resolving the recordings folder"});
    return folder;
}

const core::BilingualText kScanEndedAbnormally{"后台扫描异常结束", "The background scan ended unexpectedly"};
const core::BilingualText kVerifyEndedAbnormally{"后台验证异常结束", "The background verification ended unexpectedly"};
const core::BilingualText kSaveEndedAbnormally{"后台另存异常结束", "The background save ended unexpectedly"};

}  // namespace

RecoverySource MainWindowView::recovery_source() const {
    return {absolute_recordings_folder(services_.data_dir), services_.experimental_media};
}

void MainWindowView::open_recovery_panel(ui::Window& window) {
    show_video_preview(nullptr, window);
    window.focus(focus_);
    listing_.select(std::nullopt);
    if (recovery_.open()) start_recovery_scan(window);
    window.refresh();
}

void MainWindowView::start_recovery_scan(ui::Window& window) {
    auto flag = recovery_.start_scan();
    if (!flag) return;
    recovery_task_ = window.spawn_background<RecoveryScanResult>(
        [flag, data_dir = services_.data_dir]() -> RecoveryScanResult {
            // A failure of the worker itself still ends in a status line, never in a stuck scan.
            try {
                auto folder = absolute_recordings_folder(data_dir);
                if (!folder) return folder.error().message();
                if (flag->is_cancelled()) return RecoveryScanCancelled{};
                auto report = recording::scan_recovery_sessions(*folder, std::chrono::system_clock::now(),
                                                                [flag] { return flag->is_cancelled(); });
                return RecoveryScanned{std::move(*folder), std::move(report)};
            } catch (const std::exception&) {
                return kScanEndedAbnormally;
            }
        },
        [weak = weak_from_this(), flag](RecoveryScanResult result, ui::Window& w) {
            if (auto view = weak.lock()) view->finish_recovery_scan(flag, std::move(result), w);
        });
    window.refresh();
}

void MainWindowView::finish_recovery_scan(const RecoveryCancelFlag& flag, RecoveryScanResult result, ui::Window& window) {
    if (recovery_.finish_scan(flag, std::move(result), recovery_source())) start_recovery_scan(window);
    window.refresh();
}

void MainWindowView::verify_recovered_file(const std::filesystem::path& session_folder, recording::RecoveryFileKind kind,
                                           ui::Window& window) {
    auto job = recovery_.begin_job(session_folder, kind, false, recovery_source());
    window.refresh();
    if (!job) return;
    recovery_task_ = window.spawn_background<RecoveryOutcome>(
        [job]() -> RecoveryOutcome {
            try {
                if (job->cancel.is_cancelled()) return RecoveryNothingDone{};
                return RecoveryVerified{recording::verify_recovered_recording(job->session_folder, job->file_kind, job->cancel, job->limits)};
            } catch (const std::exception&) {
                return RecoveryFailed{kVerifyEndedAbnormally, std::nullopt};
            }
        },
        [weak = weak_from_this(), job](RecoveryOutcome outcome, ui::Window& w) {
            if (auto view = weak.lock()) view->finish_recovery_job(job, std::move(outcome), w);
        });
}

void MainWindowView::save_recovered_file(const std::filesystem::path& session_folder, recording::RecoveryFileKind kind,
                                         ui::Window& window) {
    auto job = recovery_.begin_job(session_folder, kind, true, recovery_source());
    window.refresh();
    if (!job) return;
    auto answered = [weak = weak_from_this(), handle = window.handle(), job](platform::FileDialogAnswer answer) {
        auto view = weak.lock();
        if (!view) return;
        (void)ui::App::current().update_window(handle, [&](ui::Window& w) { view->answer_recovery_save(job, std::move(answer), w); });
    };
    const auto suggested = job->scanned_folder / recovery_save_name(kind);
    if (services_.ask_save_path) return services_.ask_save_path(suggested, std::move(answered));
    ui::ask_file_dialog(window.app(),
                        {platform::FileDialogKind::save_file, settings::pick_ui_text_pair({"另存验证通过的 MP4", "Save the verified MP4"})},
                        std::move(answered), suggested);
}

void MainWindowView::answer_recovery_save(const RecoveryJobHandle& job, platform::FileDialogAnswer answer, ui::Window& window) {
    if (!recovery_.job_is_current(job, recovery_source())) return finish_recovery_job(job, RecoveryNothingDone{}, window);
    if (!answer) {
        const auto& error = answer.error().message();
        return finish_recovery_job(job, RecoveryFailed{{"无法打开保存对话框：" + error.zh, "Cannot open the save dialog: " + error.en}, std::nullopt},
                                   window);
    }
    if (!*answer) return finish_recovery_job(job, RecoveryNothingDone{}, window);
    recovery_task_ = window.spawn_background<RecoveryOutcome>(
        [job, target = recovery_save_target(**answer)]() -> RecoveryOutcome {
            try {
                if (job->cancel.is_cancelled()) return RecoveryNothingDone{};
                auto copy = recording::prepare_recovery_copy(job->session_folder, job->file_kind, target, job->cancel, job->limits);
                if (!copy) return RecoveryFailed{recording::recovery_copy_failure_text(copy.error()), std::move(copy.error().report)};
                return RecoveryPreparedCopy{std::make_shared<recording::PreparedRecoveryCopy>(std::move(*copy))};
            } catch (const std::exception&) {
                return RecoveryFailed{kSaveEndedAbnormally, std::nullopt};
            }
        },
        [weak = weak_from_this(), job](RecoveryOutcome outcome, ui::Window& w) {
            if (auto view = weak.lock()) view->finish_recovery_job(job, std::move(outcome), w);
        });
}

void MainWindowView::finish_recovery_job(const RecoveryJobHandle& job, RecoveryOutcome outcome, ui::Window& window) {
    const auto end = recovery_.finish_job(job, std::move(outcome), [this] { return recovery_source(); });
    if (end.saved) set_status(*end.saved);
    if (end.rescan) start_recovery_scan(window);
    window.refresh();
}

void MainWindowView::cancel_recovery_work(ui::Window& window) {
    recovery_.cancel();
    window.refresh();
}

void MainWindowView::close_recovery_panel(ui::Window& window) {
    recovery_.close();
    window.refresh();
}

void MainWindowView::toggle_recovery_budget(ui::Window& window) {
    recovery_.toggle_budget();
    window.refresh();
}

bool MainWindowView::on_recovery_key(const ui::KeyDownEvent& key, ui::Window& window) {
    if (key.is_repeat || key.modifiers != ui::Modifiers{}) return false;
    if (key.key == "escape") close_recovery_panel(window);
    else if (key.key == "f5") start_recovery_scan(window);
    else return false;
    return true;
}

}  // namespace brivanta::main_window
