/*
 * Checks verify_recovered_recording on a folder that interrupted_take sets up in a temporary
 * directory of the test's own. A test leaves the folder whole or changes one thing about the call
 * or the files, then compares the status in the report. The whole clip passes with a frame count
 * that agrees with ffprobe; limits that run out give limit_reached, a raised flag gives cancelled,
 * and unusable limits, other file kinds or altered files give failed.
 */
#include "recording/recovery_verify.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "recovery_fixture.hpp"
#include "support/media_probe.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

namespace fs = std::filesystem;
using testing::interrupted_take;
using Status = RecoveryVerificationStatus;

TEST(RecoveryVerify, TheStagedVideoDecodesToItsEndWithEveryFrameCounted) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    const auto report = verify_recovered_recording(folder, RecoveryFileKind::video, {}, kRecoveryStandardBudget);
    EXPECT_EQ(report.status, Status::passed) << (report.detail ? report.detail->en : "");
    // ffprobe counts the same clip's packets on its own.
    const auto streams = brivanta::testing::probe_streams(testing::kTestClip);
    // Zero means that no count has been found yet, so the first video stream with a nonzero count
    // is kept and later video streams do not replace it.
    std::int64_t frames = 0;
    bool audio = false;
    for (const auto& stream : streams) {
        if (stream.codec_type == "video" && frames == 0) frames = stream.frames;
        audio = audio || stream.codec_type == "audio";
    }
    // Stops the test when the probe found no video; otherwise a report of 0 frames would compare
    // equal to 0 and pass.
    ASSERT_GT(frames, 0);
    EXPECT_EQ(report.video_frames, static_cast<std::uint64_t>(frames));
    EXPECT_EQ(report.audio, audio ? RecoveryAudioResult::decoded : RecoveryAudioResult::none);
    EXPECT_FALSE(report.detail);
}

TEST(RecoveryVerify, EachLimitStopsTheCheckWhenItRunsOut) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    struct Case {
        const char* name;
        void (*change)(RecoveryVerificationLimits&);
        Status status;
    };
    // The first five rows are limits too small for the clip, so the check starts and runs out. The
    // last four hold a zero or a value above a cap and are expected to give failed, not
    // limit_reached.
    const Case cases[] = {
        {"one frame", [](RecoveryVerificationLimits& l) { l.video_frames = 1; }, Status::limit_reached},
        {"one byte of file", [](RecoveryVerificationLimits& l) { l.file_bytes = 1; }, Status::limit_reached},
        {"one decoded byte", [](RecoveryVerificationLimits& l) { l.decoded_bytes = 1; }, Status::limit_reached},
        {"a tiny frame", [](RecoveryVerificationLimits& l) { l.frame_pixels = 4; }, Status::limit_reached},
        {"a narrow side", [](RecoveryVerificationLimits& l) { l.frame_side = 2; }, Status::limit_reached},
        {"zero time", [](RecoveryVerificationLimits& l) { l.elapsed = std::chrono::seconds(0); }, Status::failed},
        {"above the time cap", [](RecoveryVerificationLimits& l) { l.elapsed = std::chrono::seconds(301); }, Status::failed},
        {"above the size cap", [](RecoveryVerificationLimits& l) { l.file_bytes = 32 * kGiB + 1; }, Status::failed},
        {"zero samples", [](RecoveryVerificationLimits& l) { l.audio_samples = 0; }, Status::failed},
    };
    for (const auto& c : cases) {
        // Starts again from the standard budget, so a row differs from it in one field and its
        // status can be put down to that field.
        RecoveryVerificationLimits limits = kRecoveryStandardBudget;
        c.change(limits);
        const auto report = verify_recovered_recording(folder, RecoveryFileKind::video, {}, limits);
        EXPECT_EQ(report.status, c.status) << c.name;
        EXPECT_TRUE(report.detail) << c.name;
    }
    EXPECT_TRUE(recovery_limits_valid(kRecoveryExtendedBudget));
}

TEST(RecoveryVerify, ARaisedFlagCancels) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    core::CancelSource cancel;
    // Raised before the call, so the result does not hang on how fast the clip decodes.
    cancel.cancel_and_drop();
    EXPECT_EQ(verify_recovered_recording(folder, RecoveryFileKind::video, cancel, kRecoveryStandardBudget).status, Status::cancelled);
}

TEST(RecoveryVerify, OnlyTheRegisteredVideoOfAStagingFolderIsChecked) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    const auto failed = [](const fs::path& f, RecoveryFileKind kind) {
        return verify_recovered_recording(f, kind, {}, kRecoveryStandardBudget).status == Status::failed;
    };
    // A whole, decodable clip: being a good video inside the folder is not enough to be checked.
    fs::copy_file(testing::kTestClip, folder / "encoder-attempt-2.mp4");
    EXPECT_TRUE(failed(folder, RecoveryFileKind::gif));
    EXPECT_TRUE(failed(folder, RecoveryFileKind::microphone));
    EXPECT_TRUE(failed(folder, static_cast<RecoveryFileKind>(6))); // nothing registers an attempt
    const auto plain = dir.path() / "plain";
    // The copy has the same contents, video.mp4 included, yet matching contents do not make it a
    // staging folder.
    fs::copy(folder, plain, fs::copy_options::recursive);
    EXPECT_TRUE(failed(plain, RecoveryFileKind::video));
    // A file put in the video's place is not the take's.
    fs::remove(folder / "video.mp4");
    // copy_file refuses an existing target, hence the remove above. This step comes last because
    // the earlier ones need the take's own video.
    fs::copy_file(testing::kTestClip, folder / "video.mp4");
    EXPECT_TRUE(failed(folder, RecoveryFileKind::video));
}

TEST(RecoveryVerify, ACutOffVideoFails) {
    brivanta::testing::TempDataDir dir;
    const auto folder = interrupted_take(dir.path() / "take.mp4");
    // Shortens the file in place, so it stays the same file on disk, unlike a replaced one, and
    // the failure comes from its missing content.
    fs::resize_file(folder / "video.mp4", 600);
    const auto report = verify_recovered_recording(folder, RecoveryFileKind::video, {}, kRecoveryStandardBudget);
    EXPECT_EQ(report.status, Status::failed);
    EXPECT_EQ(report.video_frames, 0U);
}

}  // namespace
}  // namespace brivanta::recording
