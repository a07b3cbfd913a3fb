/*
 * Builds the unfinished-recordings panel, and the row that opens it, as element trees from
 * whatever the view's recovery state holds at that moment. render_recovery_panel puts a header
 * above a scrolling results area and calls session_card once for each session in the report.
 * Building changes no state; a button's callback is handed the view again on a click and calls one
 * of its methods. While a scan or job is present, the header trades its refresh and budget buttons
 * for the current activity, and the cards lose their verify and save buttons, so these controls
 * start new work only when nothing runs.
 */
#include "main_window/history_recovery_view.hpp"

#include "main_window/history_detail_pane.hpp"
#include "main_window/history_recovery_text.hpp"
#include "main_window/main_window_view.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::main_window {
namespace {

// The language is picked here, while the element is built, so callers pass both texts and a later
// rebuild can show the other one.
ui::Element hint(const core::BilingualText& text, std::uint32_t colour) {
    return ui::div().font_size(12).text_color(ui::rgb(colour)).child(ui::text(settings::pick_ui_text_pair(text)));
}

// Takes one of three forms, tested in this order: scan, job, idle. The empty growing child after
// the title takes up the free width and pushes the activity and buttons to the far end of the row.
ui::Element header(MainWindowView& view, const theme::ThemePalette& palette) {
    const auto& state = view.recovery();
    auto row = ui::div().flex_row().items(ui::Align::center).gap(12).padding(ui::Edges::xy(16, 12))
                   .child(ui::div().shrink(0).font_size(18).font_weight(ui::FontWeight::bold)
                              .child(ui::text(settings::pick_ui_text_pair({"未完成录制（实验）", "Unfinished recordings (Preview)"}))))
                   .child(ui::div().grow(1));
    if (const auto& scan = state.scan()) {
        // A scan can be cancelled and still be present in the state. Text then replaces the
        // button, so cancelling is not offered a second time while the scan winds down.
        row = scan->is_cancelled()
                  ? std::move(row).child(hint({"正在等待扫描退出…", "Waiting for the scan to finish…"}, palette.text_muted))
                  : std::move(row).child(history_choice_button(view, "history-recovery-cancel", settings::pick_ui_text_pair({"取消扫描", "Cancel scan"}),
                                                               palette, [](MainWindowView& v, ui::Window& w) { v.cancel_recovery_work(w); }));
    } else if (const auto& job = state.job()) {
        // Cancellation is tested before is_save, so a cancelled save reads as waiting and no
        // longer asks for a file.
        const core::BilingualText activity = job->cancel.is_cancelled() ? core::BilingualText{"正在等待当前操作退出…", "Waiting for the current operation…"}
                                             : job->is_save ? core::BilingualText{"选择新文件后验证并另存…", "Choose a new file to verify and save…"}
                                                            : core::BilingualText{"正在完整回读验证…", "Verifying the complete recording…"};
        row = std::move(row).child(hint(activity, palette.text_muted));
        // The activity text above is added either way; only the button depends on the job not
        // being cancelled yet.
        if (!job->cancel.is_cancelled())
            row = std::move(row).child(history_choice_button(view, "history-recovery-cancel-work", settings::pick_ui_text_pair({"取消操作", "Cancel"}),
                                                             palette, [](MainWindowView& v, ui::Window& w) { v.cancel_recovery_work(w); }));
    } else {
        // Reached only with neither scan nor job, so the budget cannot be switched from here under
        // running work. Its label names the budget now in force, not the one a click would select.
        row = std::move(row)
                  .child(history_choice_button(view, "history-recovery-refresh", settings::pick_ui_text_pair({"刷新 F5", "Refresh F5"}), palette,
                                               [](MainWindowView& v, ui::Window& w) { v.start_recovery_scan(w); }))
                  .child(history_choice_button(view, "history-recovery-budget",
                                               settings::pick_ui_text_pair(state.extended_budget()
                                                                               ? core::BilingualText{"扩展预算：5 分钟", "Extended: 5 min budget"}
                                                                               : core::BilingualText{"标准预算：30 秒", "Standard: 30 s budget"}),
                                               palette, [](MainWindowView& v, ui::Window& w) { v.toggle_recovery_budget(w); }));
    }
    // Added after the branches, so the panel can be closed in each of the three states, also
    // during a scan or job.
    return std::move(row).child(history_choice_button(view, "history-recovery-close", settings::pick_ui_text_pair({"关闭 Esc", "Close Esc"}), palette,
                                                      [](MainWindowView& v, ui::Window& w) { v.close_recovery_panel(w); }));
}

// The index is the session's position in the report and serves only to build button ids. The
// buttons themselves act on the folder and file kind, so they do not depend on the order of the
// list.
ui::Element session_card(MainWindowView& view, const recording::RecoverySession& session, std::size_t index,
                         const theme::ThemePalette& palette) {
    const auto& state = view.recovery();
    // The same condition that leads the header to its last branch; keep the two in step, or the
    // cards would offer work the header treats as blocked.
    const bool idle = !state.scan() && !state.job();
    const auto phase = recovery_phase_label(session.phase);
    const auto created = format_recovery_time(session.created_unix_seconds);
    const auto expires = format_recovery_time(session.expires_unix_seconds);
    auto card = ui::div().flex_col().gap(6).p(12).rounded(ui::Corners::all(8)).border(ui::Edges::all(1)).border_color(ui::rgb(palette.border))
                    .child(ui::div().font_size(13).font_weight(ui::FontWeight::semibold).child(ui::text(session.folder.string())))
                    .child(hint({"清单最后阶段：" + phase.zh + " · 创建：" + created.zh + " · 期限：" + expires.zh + " · 未验证",
                                 "Last manifest phase: " + phase.en + " · Created: " + created.en + " · Expires: " + expires.en + " · Unverified"},
                                palette.text_muted));
    // Expiry adds this note and nothing else: the file rows and their buttons below are built as
    // for any other session.
    if (session.expired)
        card = std::move(card).child(hint({"已超过清单期限；扫描时数据仍保留，本页不会自动清理。",
                                           "The manifest has expired; files remained at scan time. This page does not clean them up."},
                                          palette.text_muted));
    for (std::size_t position = 0; position < session.files.size(); ++position) {
        const auto& entry = session.files[position];
        // Makes the button ids differ between files: file 1 of session 2 gives 21. This holds
        // while a session has at most ten files, positions 0 to 9.
        const std::string number = std::to_string(10 * index + position);
        card = std::move(card).child(ui::div().font_size(12).child(ui::text(settings::pick_ui_text_pair(recovery_file_row_text(entry)))));
        // The row's text has been added by now, so a file that cannot be acted on is still listed,
        // but gets neither buttons nor a verification summary.
        if (!recovery_file_actionable(entry)) continue;
        if (idle) {
            // Folder and kind are copied because the callbacks run after this function has
            // returned, when the session it was given by reference may have been replaced by a
            // newer report.
            const auto folder = session.folder;
            const auto kind = entry.kind;
            card = std::move(card).child(
                ui::div().flex_row().gap(8)
                    .child(history_choice_button(view, ("history-recovery-verify-" + number).c_str(), settings::pick_ui_text_pair({"完整验证", "Verify"}), palette,
                                                 [folder, kind](MainWindowView& v, ui::Window& w) { v.verify_recovered_file(folder, kind, w); }))
                    .child(history_choice_button(view, ("history-recovery-save-" + number).c_str(),
                                                 settings::pick_ui_text_pair({"验证并另存 MP4…", "Verify and save MP4…"}), palette,
                                                 [folder, kind](MainWindowView& v, ui::Window& w) { v.save_recovered_file(folder, kind, w); })));
        }
        // The last outcome is matched by folder and file kind, not by position, so it finds its
        // row again if a new scan lists the sessions in another order. It stands outside the idle
        // test, so a running scan or job does not hide it.
        if (const auto& shown = state.last_outcome(); shown && shown->session_folder == session.folder && shown->file_kind == entry.kind)
            card = std::move(card).child(hint(format_verification_summary(shown->report), palette.text_primary));
    }
    return card;
}

}  // namespace

// Without the experimental media switch there is no element at all, rather than an empty row, and
// the caller has to handle nullopt.
std::optional<ui::Element> render_recovery_entry(MainWindowView& view, const theme::ThemePalette& palette) {
    if (!view.services().experimental_media) return std::nullopt;
    return ui::div().flex_row().items(ui::Align::center).gap(8).padding(ui::Edges::xy(16, 0))
        .child(hint({"未完成的录制可在这里检查与另存", "Check and save unfinished recordings"}, palette.text_muted))
        .child(history_choice_button(view, "history-unfinished-recordings", settings::pick_ui_text_pair({"未完成录制…", "Unfinished recordings…"}),
                                     palette, [](MainWindowView& v, ui::Window& w) { v.open_recovery_panel(w); }));
}

// Adds the results from general to specific: fixed explanation, notes on the current state,
// status, then the report. The chain of std::move calls hands one element along, so each step must
// assign its result back to results.
ui::Element render_recovery_panel(MainWindowView& view, ui::Window& window) {
    const auto& palette = theme::theme_palette(window.app());
    const auto& state = view.recovery();
    // The zero minimum height lets this area shrink below the height of its content, so that it
    // scrolls instead of pushing the panel beyond the window.
    auto results = ui::div().id_as(kRecoveryResultsId).grow(1).min_h(ui::Length::px(0)).overflow_y_scroll()
                       .flex_col().gap(10).padding(ui::Edges::xy(16, 8))
                       .child(hint({"先扫描文件状态，再显式完整回读已登记的 MP4。另存会重新验证并保存到新文件；原始数据始终保留，不修复损坏文件。",
                                    "Scan file status, then verify registered MP4 files. Saving verifies again and creates a new file. Source data is kept; damaged files are not repaired."},
                                   palette.text_muted));
    // Tests the scan alone and does not skip the report below, so an earlier report still held by
    // the state stays visible during a new scan.
    if (state.scan())
        results = std::move(results).child(hint({"扫描在后台进行；取消需等待当前文件检查结束。",
                                                 "Scanning in the background; cancellation waits for the current file check."},
                                                palette.text_muted));
    if (state.extended_budget())
        results = std::move(results).child(hint({"扩展预算允许处理更大或更长的录制，仍有上限且可取消；当前系统不支持的编码可能仍无法验证。",
                                                 "The extended budget allows larger or longer recordings within finite limits. You can cancel; unsupported codecs may remain unverifiable."},
                                                palette.text_muted));
    if (state.status()) results = std::move(results).child(ui::div().id_as("history-recovery-status").font_size(13).child(ui::text(settings::pick_ui_text_pair(*state.status()))));
    // With no report in the state, nothing is added after the notes and status; the wording for an
    // empty result needs a report that lists no sessions.
    if (const auto& scanned = state.report()) {
        const auto& report = scanned->report;
        const std::string folder = scanned->folder.string();
        const std::string entries = std::to_string(report.entries_checked), candidates = std::to_string(report.candidates),
                          sessions = std::to_string(report.sessions.size()), active = std::to_string(report.active_skipped);
        results = std::move(results)
                      .child(hint({"录屏库：" + folder, "Recording folder: " + folder}, palette.text_muted))
                      .child(hint({"已检查 " + entries + " 个目录项、" + candidates + " 个候选；列出 " + sessions + " 个未验证会话；跳过 " + active + " 个活动会话。",
                                   "Checked " + entries + " directory entries and " + candidates + " candidates; listed " + sessions +
                                       " unverified sessions; skipped " + active + " active sessions."},
                                  palette.text_muted));
        // Shown whether or not sessions were found, because a scan cut short says nothing about
        // the entries it did not reach.
        if (report.truncated)
            results = std::move(results).child(hint({"已达到扫描上限，结果不完整；不能据此判断整个目录没有其它残留。",
                                                     "The scan limit was reached. Results are incomplete and may omit other files."},
                                                    palette.danger));
        // The omitted count matters on its own: a report whose list is empty but which left out 3
        // diagnostics still counts as diagnosed and gets the section below.
        const bool diagnosed = !report.diagnostics.empty() || report.omitted_diagnostics > 0;
        for (std::size_t i = 0; i < report.sessions.size(); ++i) results = std::move(results).child(session_card(view, report.sessions[i], i, palette));
        // The plain "nothing found" wording needs a scan that was neither truncated nor diagnosed.
        // In the other cases the text says that files may remain, so an incomplete scan is not
        // read as an empty folder.
        if (report.sessions.empty())
            results = std::move(results).child(hint(!diagnosed && !report.truncated
                                                        ? core::BilingualText{"本次未列出符合清单条件的未完成录制候选。",
                                                                              "This scan listed no unfinished recordings matching the manifest checks."}
                                                        : core::BilingualText{"本次未列出候选，请查看以下诊断；这不代表没有残留。",
                                                                              "No candidates were listed. Check the diagnostics below; files may remain."},
                                                    palette.text_primary));
        if (diagnosed) {
            results = std::move(results).child(ui::div().font_size(13).font_weight(ui::FontWeight::semibold)
                                                   .child(ui::text(settings::pick_ui_text_pair({"扫描诊断", "Scan diagnostics"}))));
            for (const auto& diagnostic : report.diagnostics) {
                const auto label = recovery_diagnostic_label(diagnostic.kind);
                const std::string path = diagnostic.path.string();
                results = std::move(results).child(hint({label.zh + "：" + path + " · " + diagnostic.message.zh,
                                                         label.en + ": " + path + " · " + diagnostic.message.en},
                                                        palette.text_muted));
            }
            if (report.omitted_diagnostics > 0) {
                const std::string n = std::to_string(report.omitted_diagnostics);
                results = std::move(results).child(hint({"另有 " + n + " 条诊断因上限未展开。", n + " additional diagnostics were omitted by the limit."},
                                                        palette.text_muted));
            }
        }
    }
    // The header is a sibling of the results, not a child, so its buttons stay in place while the
    // results scroll. The view's focus handle is attached to the outer element that holds both.
    return ui::div().id_as("history-recovery").flex_col().grow(1).min_h(ui::Length::px(0))
        .track_focus(view.focus())
        .child(header(view, palette))
        .child(std::move(results));
}

}  // namespace brivanta::main_window
