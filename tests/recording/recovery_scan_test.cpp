/*
 * Checks the scan that looks through a recordings folder for staging folders left by interrupted
 * takes. The scan counts entries, picks candidates by their name prefix, passes over those whose
 * lease is held, and reads the record and media files of the rest. Each usable folder becomes a
 * session; trouble becomes a diagnostic, so the scan returns a report in every case here. Entries,
 * candidates and diagnostics are each capped, and the report says when a cap was hit. The clock
 * and the cancel callback are passed in, which lets tests choose both.
 */
#include "recording/recovery_scan.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "recovery_fixture.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

namespace fs = std::filesystem;
using testing::interrupted_take;

// The default time is taken anew at each call, and the callback never cancels.
RecoveryScanReport scan(const fs::path& folder, std::chrono::system_clock::time_point now = std::chrono::system_clock::now()) {
    return scan_recovery_sessions(folder, now, [] { return false; });
}

std::vector<RecoveryDiagnosticKind> kinds_of(const RecoveryScanReport& report) {
    std::vector<RecoveryDiagnosticKind> kinds;
    for (const auto& d : report.diagnostics) kinds.push_back(d.kind);
    return kinds;
}

TEST(RecoveryScan, AnInterruptedTakeListsItsTenFilesInKindOrder) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    fs::create_directory(dir.path() / "other");
    std::ofstream(dir.path() / "done.mp4") << "x";
    const auto report = scan(dir.path());
    ASSERT_EQ(report.sessions.size(), 1U);
    EXPECT_TRUE(report.diagnostics.empty());
    // The three entries are the staging folder, the folder "other" and done.mp4; just the first
    // has the staging prefix and counts as a candidate.
    EXPECT_EQ(report.entries_checked, 3U);
    EXPECT_EQ(report.candidates, 1U);
    const auto& session = report.sessions[0];
    EXPECT_EQ(session.folder, folder);
    EXPECT_EQ(session.phase, "incomplete");
    EXPECT_FALSE(session.expired);
    ASSERT_EQ(session.files.size(), kRecoveryFileKinds);
    for (std::size_t i = 0; i < session.files.size(); ++i) {
        // A session lists a slot for every kind, present or not, in enum order, so the index is
        // the kind and index 0 is the video.
        EXPECT_EQ(session.files[i].kind, static_cast<RecoveryFileKind>(i));
        EXPECT_EQ(session.files[i].status, i == 0 ? RecoveryFileStatus::present : RecoveryFileStatus::missing) << i;
    }
    EXPECT_EQ(session.files[0].size, fs::file_size(testing::kTestClip));
    EXPECT_EQ(session.files[0].identity, RecoveryCheck::matches);
    // Reading changed nothing: the lease is free again and the folder holds what it held.
    EXPECT_TRUE(take_staging_lease(folder));
    EXPECT_EQ(fs::file_size(folder / "video.mp4"), fs::file_size(testing::kTestClip));
}

TEST(RecoveryScan, ALiveRecordingIsCountedAndPassedOver) {
    brivanta::testing::TempDataDir dir;
    // The object has to live through the scan, because it holds the lease that marks the folder as
    // in use.
    auto live = RecordingStaging::prepare(dir.path() / "live.mp4");
    ASSERT_TRUE(live);
    const auto report = scan(dir.path());
    EXPECT_TRUE(report.sessions.empty());
    EXPECT_EQ(report.active_skipped, 1U);
    EXPECT_TRUE(report.diagnostics.empty());
}

TEST(RecoveryScan, EachBrokenFolderSaysWhatIsWrongWithIt) {
    using K = RecoveryDiagnosticKind;
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder, const fs::path& root)> spoil;
        K kind;
    };
    // Each entry damages one thing in a sound folder. The large manifest is 16 × 1024 + 1 bytes.
    // Most kinds of damage cost the whole session, but a directory in place of result.gif affects
    // that one file, so the session is still listed.
    const Case cases[] = {
        {"no lease", [](const fs::path& f, const fs::path&) { fs::remove(f / "recovery.lease"); }, K::missing_session_record},
        {"no manifest", [](const fs::path& f, const fs::path&) { fs::remove(f / "recovery.json"); }, K::invalid_manifest},
        {"manifest folder", [](const fs::path& f, const fs::path&) { fs::remove(f / "recovery.json"); fs::create_directory(f / "recovery.json"); }, K::invalid_manifest},
        {"large manifest", [](const fs::path& f, const fs::path&) { std::ofstream(f / "recovery.json") << std::string(16'385, ' '); }, K::invalid_manifest},
        {"not a manifest", [](const fs::path& f, const fs::path&) { std::ofstream(f / "recovery.json") << "{\"version\":2}"; }, K::invalid_manifest},
        {"linked folder", [](const fs::path& f, const fs::path& root) {
             // The moved folder loses the staging prefix and is no candidate any more. What
             // remains under the old name is a link, which is reported and not followed.
             fs::rename(f, root / "moved");
             fs::create_directory_symlink(root / "moved", f);
         }, K::path_skipped},
        {"video a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f / "result.gif"); }, K::media_inspection},
    };
    for (const auto& c : cases) {
        brivanta::testing::TempDataDir dir;
        const auto folder = interrupted_take(dir.path() / "take.mp4");
        c.spoil(folder, dir.path());
        const auto report = scan(dir.path());
        // The whole list is compared, so a second diagnostic for the same damage would fail the
        // case too.
        EXPECT_EQ(kinds_of(report), std::vector{c.kind}) << c.name;
        EXPECT_EQ(report.sessions.size(), c.kind == K::media_inspection ? 1U : 0U) << c.name;
    }
}

TEST(RecoveryScan, AVideoPutThereAfterTheTakeDiffersFromTheRecord) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    // The new file has the same bytes and may even get the old inode number, but the recorded
    // identity also holds the birth time.
    fs::remove(folder / "video.mp4");
    fs::copy_file(testing::kTestClip, folder / "video.mp4");
    // This take was kept without registering a video, so there is no identity to compare and the
    // answer is "not registered" instead of "differs".
    const auto unregistered = interrupted_take(dir.path() / "early.mp4", false);
    fs::copy_file(testing::kTestClip, unregistered / "video.mp4");
    const auto report = scan(dir.path());
    ASSERT_EQ(report.sessions.size(), 2U);
    for (const auto& session : report.sessions)
        EXPECT_EQ(session.files[0].identity, session.folder == folder ? RecoveryCheck::differs : RecoveryCheck::not_registered);
}

TEST(RecoveryScan, SixtyFiveCandidatesKeepSixtyFourAndSaySo) {
    brivanta::testing::TempDataDir dir;
    for (int i = 0; i < 65; ++i) fs::create_directory(dir.path() / (std::string(kStagingPrefix) + std::to_string(i)));
    const auto report = scan(dir.path());
    EXPECT_TRUE(report.truncated);
    EXPECT_EQ(report.candidates, 64U);
    ASSERT_FALSE(report.diagnostics.empty());
    // The limit is reported ahead of the candidates' own trouble: 1 + 64 gives the 65 diagnostics
    // below.
    EXPECT_EQ(report.diagnostics.front().kind, RecoveryDiagnosticKind::candidate_limit);
    // The 64 kept are each refused for their missing manifest.
    EXPECT_EQ(report.diagnostics.size(), 65U);
}

TEST(RecoveryScan, DiagnosticsBeyondTheCapAreCounted) {
    brivanta::testing::TempDataDir dir;
    for (int i = 0; i < 13; ++i) {
        // No video is staged, because a file called video.mp4 would clash with the directory made
        // under that name next.
        const auto folder = interrupted_take(dir.path() / ("take" + std::to_string(i) + ".mp4"), false);
        for (const auto kind : all_recovery_file_kinds()) fs::create_directory(folder / recovery_file_name(kind));
    }
    const auto report = scan(dir.path());
    EXPECT_EQ(report.sessions.size(), 13U);
    EXPECT_EQ(report.diagnostics.size(), kRecoveryDiagnosticsKept);
    // 13 folders with 10 unreadable files each give 130 diagnostics; 128 are kept and 2 are only
    // counted.
    EXPECT_EQ(report.omitted_diagnostics, 2U);
}

TEST(RecoveryScan, EntriesBeyondTheLimitAreNotRead) {
    brivanta::testing::TempDataDir dir;
    for (int i = 0; i < 2'100; ++i) fs::create_directory(dir.path() / ("plain-" + std::to_string(i)));
    for (int i = 0; i < 3; ++i) fs::create_directory(dir.path() / (std::string(kStagingPrefix) + std::to_string(i)));
    const auto report = scan(dir.path());
    EXPECT_TRUE(report.truncated);
    EXPECT_EQ(report.entries_checked, 2'048U);
    // The folder holds 2,103 entries, and the order of a directory listing is unspecified. The
    // three staging folders may or may not be among the 2,048 that were read, so other diagnostics
    // can appear and just this kind is counted.
    EXPECT_EQ(std::ranges::count(kinds_of(report), RecoveryDiagnosticKind::entry_limit), 1);
}

TEST(RecoveryScan, AClockBefore1970GivesOnlyItsDiagnostic) {
    brivanta::testing::TempDataDir dir;
    interrupted_take(dir.path() / "take.mp4");
    // One second before the epoch. The folder holds a good take, yet no session is listed, since
    // its age cannot be worked out from such a clock.
    const auto report = scan(dir.path(), std::chrono::system_clock::time_point{} - std::chrono::seconds(1));
    EXPECT_TRUE(report.sessions.empty());
    EXPECT_EQ(kinds_of(report), std::vector{RecoveryDiagnosticKind::clock_error});
}

TEST(RecoveryScan, ATakeIsExpiredFromAWeekAfterItsStart) {
    brivanta::testing::TempDataDir dir;
    interrupted_take(dir.path() / "take.mp4");
    const auto created = scan(dir.path()).sessions.at(0).created_unix_seconds;
    // Scans the same folder again with a chosen clock; at(0) throws if the take is not listed.
    const auto at = [&](std::int64_t seconds) {
        return scan(dir.path(), std::chrono::system_clock::time_point(std::chrono::seconds(seconds))).sessions.at(0);
    };
    EXPECT_EQ(at(created).expires_unix_seconds, created + 7 * 24 * 3600);
    // The week is 604,800 seconds. One second earlier the take is still current, and at exactly
    // that second it is expired.
    EXPECT_FALSE(at(created + 7 * 24 * 3600 - 1).expired);
    EXPECT_TRUE(at(created + 7 * 24 * 3600).expired);
}

TEST(RecoveryScan, CancellingStopsTheScanAndMarksIt) {
    brivanta::testing::TempDataDir dir;
    interrupted_take(dir.path() / "take.mp4");
    int asked = 0;
    // The first question is answered with false and the second with true, so the scan begins and
    // is then stopped before it can list the take.
    const auto report = scan_recovery_sessions(dir.path(), std::chrono::system_clock::now(), [&] { return ++asked > 1; });
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.sessions.empty());
}

TEST(RecoveryScan, AFolderThatIsNotADirectoryIsSkipped) {
    brivanta::testing::TempDataDir dir;
    std::ofstream(dir.path() / "file") << "x";
    // A plain file in the folder's place is reported, while a path that does not exist is simply
    // an empty result without a diagnostic.
    EXPECT_EQ(kinds_of(scan(dir.path() / "file")), std::vector{RecoveryDiagnosticKind::path_skipped});
    const auto missing = scan(dir.path() / "none");
    EXPECT_TRUE(missing.diagnostics.empty());
    EXPECT_TRUE(missing.sessions.empty());
}

}  // namespace
}  // namespace brivanta::recording
