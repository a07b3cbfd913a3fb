/*
 * Checks the panel that finds unfinished recordings and lets the user verify or save them, along
 * with the texts it shows. RecoveryPanelState runs nothing itself: start_scan and begin_job hand
 * out a shared pointer that names the running work, and finish_scan or finish_job accepts a result
 * only with that same pointer. Both also compare the recording folder of the scan with the one in
 * force at the end, so a result never lands in a panel whose source has changed. One scan or one
 * job can run at a time, and a panel reopened over cancelled work asks for a fresh scan once that
 * work ends.
 */
#include "main_window/state/history_recovery.hpp"

#include <gtest/gtest.h>

#include "main_window/history_recovery_text.hpp"

namespace brivanta::main_window {
namespace {

namespace fs = std::filesystem;
using recording::RecoveryFileKind;

// The folder that was scanned, and a session folder directly inside it. begin_job finds a session
// by its full path, and the scan is tied to the folder.
const fs::path kFolder = "/data/recordings";
const fs::path kSession = "/data/recordings/.brivanta-recording-1";

// The source as it stands at the moment of a call. With the defaults it agrees with what
// one_session was scanned from, so a test that wants a mismatch has to build its own.
RecoverySource here(bool experimental = true) { return {kFolder, experimental}; }

// Sets a size for a present file alone, since a missing or skipped one has none to show. The 2048
// bytes turn up as "2 KB" in the row texts.
recording::RecoveryFileEntry entry(RecoveryFileKind kind, recording::RecoveryFileStatus status, recording::RecoveryCheck identity) {
    recording::RecoveryFileEntry e;
    e.kind = kind;
    e.status = status;
    e.identity = identity;
    if (status == recording::RecoveryFileStatus::present) e.size = 2048;
    return e;
}

// A scan that found one session whose video is present and registered, and whose GIF is present.
RecoveryScanned one_session() {
    recording::RecoverySession session;
    session.folder = kSession;
    // Every known kind gets an entry, missing at first, so the report has the same shape as a real
    // one.
    for (const auto kind : recording::all_recovery_file_kinds())
        session.files.push_back(entry(kind, recording::RecoveryFileStatus::missing, recording::RecoveryCheck::not_registered));
    // Replaces the entries at 0 and 1 whole, kind included. This relies on video and gif being the
    // first two kinds; in another order one kind would appear twice and another not at all.
    session.files[0] = entry(RecoveryFileKind::video, recording::RecoveryFileStatus::present, recording::RecoveryCheck::matches);
    session.files[1] = entry(RecoveryFileKind::gif, recording::RecoveryFileStatus::present, recording::RecoveryCheck::matches);
    // The folder travels with the report, because finish_scan compares it with the folder in
    // force.
    RecoveryScanned scanned{kFolder, {}};
    scanned.report.sessions.push_back(session);
    return scanned;
}

// An open panel holding `one_session`.
void open_with_report(RecoveryPanelState& panel) {
    // open returns true when the caller has to start a scan. A failed ASSERT leaves this helper
    // but not the test that called it.
    ASSERT_TRUE(panel.open());
    const auto flag = panel.start_scan();
    ASSERT_TRUE(flag);
    // The result false means that no further scan is wanted.
    EXPECT_FALSE(panel.finish_scan(flag, one_session(), here()));
    ASSERT_TRUE(panel.report());
}

// Passed, with no audio track, 1800 frames decoded and no detail text.
const recording::RecoveryVerificationReport kPassed{recording::RecoveryVerificationStatus::passed, recording::RecoveryAudioResult::none, 1800,
                                                    std::nullopt};

TEST(RecoveryPanel, OpeningScansOnceAndReopeningKeepsTheReport) {
    RecoveryPanelState panel;
    open_with_report(panel);
    // Opening again asks for nothing and leaves the report as it is.
    EXPECT_FALSE(panel.open()); // already open with a report
    panel.close();
    EXPECT_TRUE(panel.open()); // closed before: always a scan
}

TEST(RecoveryPanel, AScanResultCountsOnlyForTheCurrentScanAndAnOpenPanel) {
    RecoveryPanelState panel;
    ASSERT_TRUE(panel.open());
    // The returned flag does two jobs: it lets the panel cancel the scan, and its identity tells
    // which scan a result belongs to.
    const auto first = panel.start_scan();
    EXPECT_FALSE(panel.start_scan()); // one at a time
    // A new flag that start_scan did not hand out. The result is dropped even though it is
    // complete, and the running scan keeps its place.
    EXPECT_FALSE(panel.finish_scan(std::make_shared<const core::CancelSource>(), one_session(), here()));
    EXPECT_EQ(panel.scan(), first);
    // Closing during the scan and reopening before it ends: the old result is dropped for a new scan.
    panel.close();
    EXPECT_TRUE(first->is_cancelled());
    // False although a scan is needed: the cancelled one still occupies the slot. The wish is
    // remembered in rescan_requested instead.
    EXPECT_FALSE(panel.open());
    EXPECT_TRUE(panel.rescan_requested());
    // True tells the caller to start the scan that was put off while the old one wound down. The
    // old result itself is not shown.
    EXPECT_TRUE(panel.finish_scan(first, one_session(), here()));
    EXPECT_FALSE(panel.report());
    // Reopening while an uncancelled scan runs lets it finish into the panel.
    const auto second = panel.start_scan();
    // The panel is open and its scan was not cancelled, so there is nothing to put off and no
    // rescan is noted.
    EXPECT_FALSE(panel.open());
    EXPECT_FALSE(panel.rescan_requested());
    EXPECT_FALSE(panel.finish_scan(second, one_session(), here()));
    EXPECT_TRUE(panel.report());
}

TEST(RecoveryPanel, EachWayAScanEndsHasItsStatusLine) {
    // raise cancels the flag before the result is delivered, and now is the source at that moment.
    // An empty status means that the report was accepted.
    struct Case {
        const char* name;
        RecoveryScanResult result;
        bool raise;
        RecoverySource now;
        std::optional<std::string> status;
    };
    // A scan stopped halfway can still deliver a report with what it had found. Its cancelled mark
    // must keep that partial list from being shown as complete.
    auto cancelled_scan = one_session();
    cancelled_scan.report.cancelled = true;
    // A raised flag wins even over a complete report. In "folder lost" the source holds an error
    // in place of a path, which counts as a change just as another path does.
    const Case cases[] = {
        {"accepted", one_session(), false, here(), std::nullopt},
        {"raised flag", one_session(), true, here(), "Scan cancelled"},
        {"cancelled result", RecoveryScanCancelled{}, false, here(), "Scan cancelled"},
        {"stopped on cancel", cancelled_scan, false, here(), "Scan cancelled"},
        {"error", core::BilingualText{"坏", "no access"}, false, here(), "Cannot scan unfinished recordings: no access"},
        {"folder moved", one_session(), false, {fs::path("/elsewhere/recordings"), true}, "The recording folder changed. Refresh to scan it."},
        {"folder lost", one_session(), false, {core::Error::io({"x", "x"}), true}, "The recording folder changed. Refresh to scan it."},
    };
    for (const auto& c : cases) {
        RecoveryPanelState panel;
        panel.open();
        const auto flag = panel.start_scan();
        if (c.raise) flag->cancel_and_drop();
        panel.finish_scan(flag, c.result, c.now);
        // However the scan ends, its slot is freed; otherwise no later scan could start.
        EXPECT_FALSE(panel.scan()) << c.name;
        EXPECT_EQ(panel.status() ? std::optional(panel.status()->en) : std::nullopt, c.status) << c.name;
        // A report and a status line exclude each other here: the report is kept exactly when
        // there is no message.
        EXPECT_EQ(panel.report().has_value(), !c.status) << c.name;
    }
}

TEST(RecoveryPanel, OnlyAPresentRegisteredMp4CanStartAJob) {
    using S = recording::RecoveryFileStatus;
    using C = recording::RecoveryCheck;
    struct Case {
        recording::RecoveryFileEntry file;
        bool actionable;
    };
    // Three things have to hold together: the file is present, its identity matches, and its kind
    // is an MP4. Starting from a good video, the cases break one of them at a time. Kind 9 is an
    // encoder attempt, which is an MP4 too.
    const Case cases[] = {
        {entry(RecoveryFileKind::video, S::present, C::matches), true},
        {entry(static_cast<RecoveryFileKind>(9), S::present, C::matches), true},
        {entry(RecoveryFileKind::video, S::missing, C::matches), false},
        {entry(RecoveryFileKind::video, S::skipped, C::matches), false},
        {entry(RecoveryFileKind::video, S::inspection_failed, C::matches), false},
        {entry(RecoveryFileKind::video, S::present, C::not_registered), false},
        {entry(RecoveryFileKind::video, S::present, C::differs), false},
        {entry(RecoveryFileKind::gif, S::present, C::matches), false},
        {entry(RecoveryFileKind::system_audio, S::present, C::matches), false},
        {entry(RecoveryFileKind::microphone, S::present, C::matches), false},
    };
    for (const auto& c : cases) EXPECT_EQ(recovery_file_actionable(c.file), c.actionable) << recording::recovery_file_name(c.file.kind);
}

TEST(RecoveryPanel, AJobThatCannotBeginAsksForARefresh) {
    struct Case {
        const char* name;
        fs::path session;
        RecoveryFileKind kind;
        RecoverySource now;
    };
    // begin_job checks everything again at the click: the switch, the folder, the session and the
    // file. The report may be old by then. The GIF in one_session is present and matches, so it is
    // refused for its kind alone.
    const Case cases[] = {
        {"switch off", kSession, RecoveryFileKind::video, here(false)},
        {"not an MP4", kSession, RecoveryFileKind::gif, here()},
        {"missing file", kSession, static_cast<RecoveryFileKind>(4), here()},
        {"other session", kSession / "x", RecoveryFileKind::video, here()},
        {"folder moved", kSession, RecoveryFileKind::video, {fs::path("/other"), true}},
    };
    for (const auto& c : cases) {
        // A fresh panel for each case, because a status line left by the case before would hide a
        // missing one.
        RecoveryPanelState panel;
        open_with_report(panel);
        EXPECT_FALSE(panel.begin_job(c.session, c.kind, false, c.now)) << c.name;
        EXPECT_EQ(panel.status()->en, "The source changed. Refresh before trying again.") << c.name;
    }
    // A panel that was never opened has nobody to show a message to, so the refusal is silent.
    RecoveryPanelState idle;
    EXPECT_FALSE(idle.begin_job(kSession, RecoveryFileKind::video, false, here())); // closed: nothing, no message
    EXPECT_FALSE(idle.status());
}

TEST(RecoveryPanel, AJobTakesTheBudgetInForceAndBlocksItsChange) {
    RecoveryPanelState panel;
    open_with_report(panel);
    // Switches the extended budget on before the job starts.
    panel.toggle_budget();
    const auto job = panel.begin_job(kSession, RecoveryFileKind::video, false, here());
    ASSERT_TRUE(job);
    // The job carries its own limits, 300 seconds with the extended budget, so they are fixed from
    // the moment it begins.
    EXPECT_EQ(job->limits.elapsed, std::chrono::seconds(300));
    EXPECT_EQ(job->scanned_folder, kFolder);
    // Ignored while the job runs. Otherwise the panel would show a budget other than the one the
    // job is working under.
    panel.toggle_budget();
    EXPECT_TRUE(panel.extended_budget());
    // The running job blocks both a new scan, which would replace the report under it, and a
    // second job.
    EXPECT_FALSE(panel.start_scan());
    EXPECT_FALSE(panel.begin_job(kSession, RecoveryFileKind::video, true, here()));
}

TEST(RecoveryPanel, EachWayAJobEndsHasItsStatusLine) {
    // shown tells whether an outcome with a verification report remains in the panel after the
    // job.
    struct Case {
        const char* name;
        RecoveryOutcome outcome;
        int disturb; // 0 none, 1 cancel, 2 close, 3 folder moved, 4 switch off
        std::optional<std::string> status;
        bool shown;
    };
    // A failure that brings a report shows both the message and the report, one without a report
    // just the message. Cases 1 to 4 all deliver a successful outcome, yet the disturbance
    // decides: the result is not shown, and the message says why, except after closing.
    const Case cases[] = {
        {"verified", RecoveryVerified{kPassed}, 0, std::nullopt, true},
        {"failed with report", RecoveryFailed{{"坏", "bad"}, kPassed}, 0, "Operation failed: bad", true},
        {"failed", RecoveryFailed{{"坏", "bad"}, std::nullopt}, 0, "Operation failed: bad", false},
        {"prompt closed", RecoveryNothingDone{}, 0, "No file saved; source data kept.", false},
        {"cancelled", RecoveryVerified{kPassed}, 1, "Operation canceled; source data kept.", false},
        {"closed", RecoveryVerified{kPassed}, 2, std::nullopt, false},
        {"folder moved", RecoveryVerified{kPassed}, 3, "The source or page changed. Refresh before trying again.", false},
        {"switch off", RecoveryVerified{kPassed}, 4, "The source or page changed. Refresh before trying again.", false},
    };
    for (const auto& c : cases) {
        RecoveryPanelState panel;
        open_with_report(panel);
        const auto job = panel.begin_job(kSession, RecoveryFileKind::video, false, here());
        ASSERT_TRUE(job);
        // The callback below captures this by reference, so a change made here is what finish_job
        // sees as the source at the end of the job.
        RecoverySource now = here();
        if (c.disturb == 1) panel.cancel();
        if (c.disturb == 2) panel.close();
        if (c.disturb == 3) now.folder = fs::path("/moved");
        if (c.disturb == 4) now.experimental = false;
        const auto end = panel.finish_job(job, c.outcome, [&] { return now; });
        // No case reopens the panel, so none asks for a rescan, and no outcome here is a save.
        EXPECT_FALSE(end.rescan) << c.name;
        EXPECT_FALSE(end.saved) << c.name;
        // The job's slot is freed in each case, including the cancelled and closed ones.
        EXPECT_FALSE(panel.job()) << c.name;
        EXPECT_EQ(panel.status() ? std::optional(panel.status()->en) : std::nullopt, c.status) << c.name;
        EXPECT_EQ(panel.last_outcome().has_value(), c.shown) << c.name;
    }
}

TEST(RecoveryPanel, AJobOfAClosedAndReopenedPanelEndsInAFreshScan) {
    RecoveryPanelState panel;
    open_with_report(panel);
    const auto job = panel.begin_job(kSession, RecoveryFileKind::video, false, here());
    panel.close();
    // The job of the closed panel still runs, so the scan has to wait and open returns false.
    EXPECT_FALSE(panel.open());
    // An outcome for another job is dropped and changes nothing.
    auto other = std::make_shared<const RecoveryJob>();
    EXPECT_FALSE(panel.finish_job(other, RecoveryVerified{kPassed}, [] { return here(); }).rescan);
    // The job is known by its pointer, so an outcome for another job must not free the slot.
    EXPECT_EQ(panel.job(), job);
    // Now the slot is free and the scan that was put off is due. The outcome belongs to the panel
    // as it was before closing, so it is not shown.
    EXPECT_TRUE(panel.finish_job(job, RecoveryVerified{kPassed}, [] { return here(); }).rescan);
    EXPECT_FALSE(panel.last_outcome());
    // The new scan clears what the old job said.
    ASSERT_TRUE(panel.start_scan());
    EXPECT_FALSE(panel.status());
}

TEST(RecoveryPanel, DestroyingThePanelRaisesTheFlagsOfWhatRuns) {
    // Declared outside the block so that it is still there to be asked after the panel is gone, as
    // it would be for a worker holding the shared flag.
    RecoveryCancelFlag flag;
    {
        RecoveryPanelState panel;
        panel.open();
        flag = panel.start_scan();
    }
    EXPECT_TRUE(flag->is_cancelled());
}

TEST(RecoverySaveName, SuggestsAndCompletesTheName) {
    // The suggested name follows the kind of file. Kind 9 is the encoder attempt numbered 5.
    EXPECT_EQ(recovery_save_name(RecoveryFileKind::video), "recovered-video.mp4");
    EXPECT_EQ(recovery_save_name(static_cast<RecoveryFileKind>(9)), "recovered-encoder-attempt-5.mp4");
    // A name without an extension gets .mp4, and one that has an extension keeps it, even .mov.
    // ".hidden" counts as a name without an extension, and the dot in the folder "/a.b" is not
    // looked at.
    const std::pair<fs::path, fs::path> cases[] = {
        {"/a/copy", "/a/copy.mp4"}, {"/a/copy.mov", "/a/copy.mov"}, {"/a/.hidden", "/a/.hidden.mp4"}, {"/a.b/copy", "/a.b/copy.mp4"}};
    for (const auto& [chosen, target] : cases) EXPECT_EQ(recovery_save_target(chosen), target) << chosen;
}

TEST(RecoveryText, TheVerificationSummary) {
    // The summary is the verdict followed by a sentence about the audio, joined by one space in
    // Chinese as well.
    EXPECT_EQ(format_verification_summary(kPassed).en, "This check decoded all 1800 video frames. Saving will verify again. No audio track.");
    EXPECT_EQ(format_verification_summary(kPassed).zh, "本次已完整回读 1800 个视频帧；另存仍会重新验证。 无音轨。");
    auto audio = kPassed;
    audio.audio = recording::RecoveryAudioResult::decoded;
    EXPECT_TRUE(format_verification_summary(audio).en.ends_with("again. The first audio track was also decoded to EOF."));
    // The detail: one space, then its first 512 characters (not bytes).
    const auto characters = [](std::size_t ascii, std::size_t wide) {
        std::string s(ascii, 'x');
        // This character takes three bytes in UTF-8, which is what tells a limit in characters
        // from one in bytes.
        for (std::size_t i = 0; i < wide; ++i) s += "帧";
        return s;
    };
    recording::RecoveryVerificationReport failed{recording::RecoveryVerificationStatus::failed, recording::RecoveryAudioResult::none, 0,
                                                 core::BilingualText{characters(300, 300), std::string(600, 'e')}};
    const auto text = format_verification_summary(failed);
    EXPECT_EQ(text.en, "Verification failed; source files kept. " + std::string(512, 'e'));
    // 300 narrow and 212 wide characters make 512 characters but 300 + 3 × 212 = 936 bytes. A cut
    // at 512 bytes would keep 70 wide characters and split the next one.
    EXPECT_EQ(text.zh, "验证失败，原始文件保留。 " + characters(300, 212));
    failed.status = recording::RecoveryVerificationStatus::limit_reached;
    // Without a detail the summary must end after its sentence, with no trailing space.
    failed.detail.reset();
    EXPECT_EQ(format_verification_summary(failed).en, "The verification time or size limit was reached; completeness is unverified.");
}

TEST(RecoveryText, TimesOutOfRangeAreUnavailable) {
    // The two extremes do not fit a calendar date, and a time before the epoch is refused too.
    // None of them may reach the formatting as if it were valid.
    for (const std::int64_t seconds : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), std::int64_t{-1}})
        EXPECT_EQ(format_recovery_time(seconds).en, "Time unavailable") << seconds;
    // Compares the length alone, since the clock time depends on the local zone; the sample has
    // the expected form of 16 characters.
    EXPECT_EQ(format_recovery_time(1'766'900'000).en.size(), std::string("2026-12-28 05:33").size());
}

TEST(RecoveryText, AFileRowSaysWhatTheScanFound) {
    using S = recording::RecoveryFileStatus;
    using C = recording::RecoveryCheck;
    // A present file has four parts: name, state, size and the identity check. 2048 bytes read as
    // 2 KB.
    EXPECT_EQ(recovery_file_row_text(entry(RecoveryFileKind::video, S::present, C::matches)).en,
              "video.mp4 · Present (unverified) · 2 KB · Identity matches the manifest");
    EXPECT_EQ(recovery_file_row_text(entry(static_cast<RecoveryFileKind>(7), S::present, C::not_registered)).en,
              "encoder-attempt-3.mp4 · Present (unverified) · 2 KB · No identity recorded in the manifest");
    // A file that is missing or skipped ends after its state. Its identity is not mentioned,
    // although the entry carries a value for it.
    EXPECT_EQ(recovery_file_row_text(entry(RecoveryFileKind::microphone, S::missing, C::not_registered)).en, "mic.wav · Missing");
    EXPECT_EQ(recovery_file_row_text(entry(RecoveryFileKind::gif, S::skipped, C::not_registered)).zh, "result.gif · 已跳过");
    EXPECT_EQ(recovery_diagnostic_label(recording::RecoveryDiagnosticKind::changed_during_scan).en, "Changed during scan");
    EXPECT_EQ(recovery_phase_label("recording").en, "Recording phase");
    // The phase is free text from the session, so an unknown word needs a label of its own and
    // falls back to this one.
    EXPECT_EQ(recovery_phase_label("whatever").en, "Incomplete");
}

}  // namespace
}  // namespace brivanta::main_window
