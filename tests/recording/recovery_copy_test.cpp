/*
 * Checks saving a video out of an interrupted take's folder in two steps. Preparing makes a staged
 * copy in the target's folder and verifies it; publishing then gives it the target name, after
 * asking a callback whether the copy is still wanted. The source folder is left as it was
 * throughout. Tests count folder entries to prove that refused, failed or dropped copies leave no
 * staged file behind.
 */
#include "recording/recording_recovery_copy.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "recovery_fixture.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

namespace fs = std::filesystem;
using testing::interrupted_take;

// Counts direct children, hidden ones included, so a leftover staged file shows up whatever it is
// called.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(RecoveryCopy, TheVerifiedCopyIsTheSourceByteForByteAndTheSourceStays) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    const auto before = brivanta::testing::read_file(folder / "video.mp4");
    const auto target = dir.path() / "out" / "saved.mp4";
    fs::create_directory(dir.path() / "out");
    auto copy = prepare_recovery_copy(folder, RecoveryFileKind::video, target, {}, kRecoveryStandardBudget);
    ASSERT_TRUE(copy) << copy.error().code;
    EXPECT_EQ(copy->report().status, RecoveryVerificationStatus::passed);
    EXPECT_FALSE(fs::exists(target)); // nothing has the name before publication
    // The callback answers whether the copy is still current; true lets the publication go ahead.
    const auto published = publish_recovery_copy(*copy, [] { return true; });
    ASSERT_TRUE(published) << published.error().code;
    EXPECT_EQ(*published, target.string());
    EXPECT_EQ(brivanta::testing::read_file(target), before);
    EXPECT_EQ(brivanta::testing::read_file(folder / "video.mp4"), before);
    // The saved file is the one entry left: publishing used up the staged copy although the copy
    // object is still alive.
    EXPECT_EQ(entries(dir.path() / "out"), 1U);
}

TEST(RecoveryCopy, ANameThatAppearedMeanwhileIsNeverReplaced) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    const auto target = dir.path() / "saved.mp4";
    auto copy = prepare_recovery_copy(folder, RecoveryFileKind::video, target, {}, kRecoveryStandardBudget);
    ASSERT_TRUE(copy);
    // The name is taken after prepare has already found it free, so publish itself has to notice
    // the file and refuse.
    std::ofstream(target) << "mine";
    const auto published = publish_recovery_copy(*copy, [] { return true; });
    ASSERT_FALSE(published);
    EXPECT_EQ(published.error().report, copy->report());
    EXPECT_EQ(brivanta::testing::read_file(target), "mine");
}

TEST(RecoveryCopy, AStaleOrDroppedCopyLeavesNothingBehind) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    fs::create_directory(dir.path() / "out");
    const auto target = dir.path() / "out" / "saved.mp4";
    {
        auto copy = prepare_recovery_copy(folder, RecoveryFileKind::video, target, {}, kRecoveryStandardBudget);
        ASSERT_TRUE(copy);
        EXPECT_EQ(entries(dir.path() / "out"), 1U); // the staged copy
        // A callback that answers false stops the publication with its own code, before the target
        // name is used.
        EXPECT_EQ(publish_recovery_copy(*copy, [] { return false; }).error().code, "stale_recovery_copy");
    }
    EXPECT_EQ(entries(dir.path() / "out"), 0U);
    {
        // Nothing is published in this block, so the destructor alone has to remove the staged
        // copy.
        auto copy = prepare_recovery_copy(folder, RecoveryFileKind::video, target, {}, kRecoveryStandardBudget);
        ASSERT_TRUE(copy);
    }
    EXPECT_EQ(entries(dir.path() / "out"), 0U);
}

TEST(RecoveryCopy, OnlyAnOrdinaryNewMp4OutsideTheFolderIsAccepted) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    std::ofstream(dir.path() / "taken.mp4") << "x";
    struct Case {
        fs::path target;
        const char* code;
    };
    // Refused for their form or place: a relative path, another extension, a hidden name, a parent
    // that does not exist, and the staging folder itself. A well-formed name that is already in
    // use gets a code of its own, so a caller can tell the two apart.
    const Case cases[] = {
        {"relative.mp4", "invalid_recovery_copy_target"},
        {dir.path() / "copy.mov", "invalid_recovery_copy_target"},
        {dir.path() / ".hidden.mp4", "invalid_recovery_copy_target"},
        {dir.path() / "missing" / "copy.mp4", "invalid_recovery_copy_target"},
        {folder / "copy.mp4", "invalid_recovery_copy_target"},
        {dir.path() / "taken.mp4", "recovery_copy_target_exists"},
    };
    for (const auto& c : cases) {
        const auto copy = prepare_recovery_copy(folder, RecoveryFileKind::video, c.target, {}, kRecoveryStandardBudget);
        ASSERT_FALSE(copy) << c.target;
        EXPECT_EQ(copy.error().code, c.code) << c.target;
    }
    EXPECT_EQ(entries(folder), 3U); // recovery.json, recovery.lease, video.mp4
    // The extension is matched without regard to case.
    EXPECT_TRUE(prepare_recovery_copy(folder, RecoveryFileKind::video, dir.path() / "CAPS.MP4", {}, kRecoveryStandardBudget));
}

TEST(RecoveryCopy, ACopyThatFailsItsVerificationCarriesTheReport) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    RecoveryVerificationLimits limits = kRecoveryStandardBudget;
    // The clip has more than one frame, so verification stops at the limit. Reaching a limit
    // counts as a failure, not as a partial pass.
    limits.video_frames = 1;
    const auto copy = prepare_recovery_copy(folder, RecoveryFileKind::video, dir.path() / "saved.mp4", {}, limits);
    ASSERT_FALSE(copy);
    ASSERT_TRUE(copy.error().report);
    EXPECT_EQ(copy.error().report->status, RecoveryVerificationStatus::limit_reached);
    // The destination take.mp4 was never published, and the failed copy has already been cleared
    // away.
    EXPECT_EQ(entries(dir.path()), 1U); // the staging folder alone
    EXPECT_EQ(recovery_copy_failure_text(copy.error()).en, "recovery_verification_failed: The copy did not pass the full verification");
}

}  // namespace
}  // namespace brivanta::recording
