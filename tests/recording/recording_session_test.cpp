/*
 * Runs whole recordings from generated pictures and inspects the files they leave. A session is
 * created from a request and a frame source, works in the background, and hands over its result
 * through wait(), where refusals of a bad request arrive too. While recording, the take lives in a
 * staging folder next to its destination. Success publishes it and removes that folder, whereas a
 * take that fails after some frames stays there for recovery. The last test kills a recording in
 * another process to check that the next session rescues it.
 */
#include "recording/recording_session.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "platform/process.hpp"
#include "recording/recording_recovery.hpp"
#include "recording/recording_staging.hpp"
#include "recording/encoding_trial.hpp"
#include "recording/video_reader.hpp"
#include "support/media_probe.hpp"
#include "support/moving_bars_frames.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording {
namespace {

using std::chrono::milliseconds;

// fail_after is the number of pictures after which the source gives out. The default is so large
// that a take ends by request_stop instead.
FrameSourceFactory bars(std::uint32_t fail_after = std::numeric_limits<std::uint32_t>::max()) {
    // Captures by value because the returned factory is called after bars has returned.
    return [fail_after](const core::DesktopRect&, std::uint32_t w, std::uint32_t h) -> core::Result<std::unique_ptr<FrameSource>> {
        return std::make_unique<testing::MovingBarsFrames>(w, h, fail_after);
    };
}

// Looks at direct children of the directory alone, which is where a session puts its staging
// folder.
std::vector<std::filesystem::path> staging_folders(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> out;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename().string().starts_with(kStagingPrefix)) out.push_back(entry.path());
    return out;
}

// 30 frames a second of `region` into "take.mp4" in `dir`, without sound.
RecordingRequest take_request(const testing::TempDataDir& dir, core::DesktopRect region) {
    RecordingRequest request;
    request.region = region;
    request.destination = dir.path() / "take.mp4";
    return request;
}

// Polls about every 20 ms and returns false once the limit has passed. The condition is tested
// before the deadline, so it gets at least one try even with a limit of zero.
bool wait_for(const std::function<bool()>& done, milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

TEST(RecordingSession, PausingStopsFramesAndTimeAndThePublishedTakeMatches) {
    testing::TempDataDir dir;
    // Both sides are odd on purpose: the published video must come out as 160×120.
    const RecordingRequest request = take_request(dir, {10, 20, 161, 121});
    auto session = create_recording_session(request, bars());
    ASSERT_TRUE(session.has_value());
    ASSERT_TRUE(wait_for([&] { return (*session)->frames_captured() >= 20; }, milliseconds(15000)));
    (*session)->set_paused(true);
    // Gives a frame already under way time to land, so that the counts read next are the settled
    // ones. Without this wait a late frame could make the comparison after the longer sleep fail.
    std::this_thread::sleep_for(milliseconds(150));
    const auto frames = (*session)->frames_captured();
    const auto elapsed = (*session)->elapsed_ms();
    EXPECT_EQ((*session)->phase(), RecordingPhase::paused);
    std::this_thread::sleep_for(milliseconds(400));
    // Frames and time must both stand still for the 400 ms. If the time alone ran on, the video
    // would have a gap where the pause was.
    EXPECT_EQ((*session)->frames_captured(), frames);
    EXPECT_EQ((*session)->elapsed_ms(), elapsed);
    (*session)->set_paused(false);
    std::this_thread::sleep_for(milliseconds(500));
    (*session)->request_stop();
    auto outcome = (*session)->wait();
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message().en;
    EXPECT_EQ((*session)->phase(), RecordingPhase::finished);
    EXPECT_EQ(outcome->output, dir.path() / "take.mp4");
    // More frames than at the pause shows that recording went on after the resume.
    EXPECT_GT(outcome->frames, frames);
    EXPECT_GT(outcome->output_bytes, 1000u);
    EXPECT_TRUE(staging_folders(dir.path()).empty());

    const auto streams = testing::probe_streams(outcome->output);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codec_name, "h264");
    EXPECT_EQ(streams[0].width, 160);  // odd sizes lose their last column and row
    EXPECT_EQ(streams[0].height, 120);
    // The count the session reports must be the count in the file, with no frame lost when the
    // writer closes.
    EXPECT_EQ(static_cast<std::uint64_t>(streams[0].frames), outcome->frames);
    // Every frame written took its own slot of active time: never more frames than slots.
    EXPECT_LE(outcome->frames, static_cast<std::uint64_t>(outcome->duration.count() * 30 / 1'000'000'000) + 1);
}

TEST(RecordingSession, ATakeLostMidwayIsKeptAndTheNextStartSavesIt) {
    testing::TempDataDir dir;
    const RecordingRequest request = take_request(dir, {0, 0, 160, 120});
    // The source gives out after 30 pictures, so the session ends by itself and no request_stop is
    // needed.
    auto session = create_recording_session(request, bars(30));
    ASSERT_TRUE(session.has_value());
    auto outcome = (*session)->wait();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ((*session)->phase(), RecordingPhase::failed);
    const auto folders = staging_folders(dir.path());
    // One folder, still holding the video: the failure must not clean up what was already
    // recorded.
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folders[0] / "video.mp4"));
    // The message says where the take was kept.
    EXPECT_EQ(outcome.error().message().en, "The capture was lost; Incomplete recording staging folder: " + folders[0].string() +
                                                " (existing files kept; playability unverified)");
    EXPECT_EQ(outcome.error().message().zh, "画面丢失；未完成录制暂存目录：" + folders[0].string() + "（现有文件保留，未验证可播放）");
    // The writer was finished all the same, and its report says so.
    const auto failed_report = (*session)->report();
    // The report is there after a failed take too, not just after a published one.
    ASSERT_TRUE(failed_report.has_value());
    EXPECT_EQ(trial_step_state(failed_report->writer_report, "finalize"), TrialStepState::succeeded);

    const RecoveryReport report = recover_interrupted_recordings(dir.path());
    ASSERT_TRUE(report.problems.empty()) << report.problems[0].message().en;
    ASSERT_EQ(report.recovered.size(), 1u);
    // Recovery publishes under the name the take was meant to have, not under the name of the
    // staged file.
    EXPECT_EQ(report.recovered[0].path, dir.path() / "take.mp4");
    const auto streams = testing::probe_streams(report.recovered[0].path);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codec_name, "h264");
    // A lower bound, not exactly 30, since a slow machine may leave some pictures out.
    EXPECT_GE(streams[0].frames, 15);
    EXPECT_TRUE(staging_folders(dir.path()).empty());
}

TEST(RecordingSession, AFinishedTakeKeepsItsWriterReportWithTheAcceptedAttempt) {
    struct Case {
        EncoderPolicy policy;
        // Counts from zero, so it equals the number of failures recorded before the accepted
        // attempt: 0 for software only, 1 for automatic.
        std::uint32_t attempt;  // the steps passed over before it
        VideoInput input;
    };
    // Without a render node the automatic policy's GPU step is passed over.
    for (const Case c : {Case{EncoderPolicy::software_only, 0, VideoInput::cpu_rgb32}, Case{EncoderPolicy::automatic, 1, VideoInput::cpu_rgb32}}) {
        testing::TempDataDir dir;
        RecordingRequest request = take_request(dir, {0, 0, 64, 48});
        request.policy = c.policy;
        request.compact = true;
        auto session = create_recording_session(request, bars());
        ASSERT_TRUE(session.has_value());
        // While the take is still running there is no report to read.
        EXPECT_FALSE((*session)->report().has_value());
        // Lets a few frames through first, so that the report describes a take that really encoded
        // something.
        ASSERT_TRUE(wait_for([&] { return (*session)->frames_captured() >= 3; }, milliseconds(15000)));
        (*session)->request_stop();
        ASSERT_TRUE((*session)->wait().has_value());
        auto report = (*session)->report();
        ASSERT_TRUE(report.has_value());
        // The compact flag of the request shows up as this profile.
        EXPECT_EQ(report->profile, QualityProfile::current_compact);
        ASSERT_TRUE(report->selected_attempt.has_value());
        EXPECT_EQ(report->selected_attempt->attempt, c.attempt);
        ASSERT_TRUE(report->attempt_failures.has_value());
        EXPECT_EQ(report->attempt_failures->size(), c.attempt);
        EXPECT_EQ(report->writer_report["encoder_attempt"]["policy"], encoder_policy_text(c.policy));
        EXPECT_EQ(report->writer_report["encoder_attempt"]["input"], video_input_text(c.input));
        EXPECT_EQ(trial_step_state(report->writer_report, "reopen"), TrialStepState::succeeded);
        // A copy shares nothing with the stored report.
        const auto kept = *report;
        report->writer_report["name"] = "changed";
        // Destroys the session before the comparison, so the copy must own its data. A view into
        // the session would dangle here.
        session->reset();
        EXPECT_NE(*report, kept);
        EXPECT_EQ(kept.writer_report["name"], "libx264");
    }
}

TEST(RecordingSession, RefusesADestinationThatIsNotAnMp4) {
    testing::TempDataDir dir;
    // Near misses: another container, no extension, an extra suffix and one character too many.
    for (const char* name : {"take.mkv", "take", "take.mp4.part", "take.mp44"}) {
        RecordingRequest request = take_request(dir, {0, 0, 64, 48});
        request.destination = dir.path() / name;
        auto session = create_recording_session(request, bars());
        // Creating the session succeeds even for a bad destination. The refusal comes from wait().
        ASSERT_TRUE(session.has_value());
        auto outcome = (*session)->wait();
        ASSERT_FALSE(outcome.has_value()) << name;
        EXPECT_EQ(outcome.error().message().en, "The recording destination extension must match the requested MP4 or GIF format");
    }
    // Not even a staging folder may be left, so the name has to be checked before anything is
    // written.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    RecordingRequest upper = take_request(dir, {0, 0, 64, 48});
    upper.destination = dir.path() / "TAKE.MP4";
    // Five pictures are enough: getting as far as a lost capture proves that the upper-case
    // extension was accepted.
    auto session = create_recording_session(upper, bars(5));
    ASSERT_TRUE(session.has_value());
    // Accepted: it fails only when the pictures run out.
    EXPECT_TRUE((*session)->wait().error().message().en.starts_with("The capture was lost; Incomplete recording staging folder: "));
}

TEST(RecordingSession, APreparedQualityRequestThatNoLongerFitsTheTakeIsRefusedBeforeAnythingStarts) {
    testing::TempDataDir dir;
    const QualityRequest mean{.mean_bitrate_bps = 2'000'000u};
    // Prepared for 160×120 at 30 fps. The table below reuses it with another region, rate or
    // resize, so the request and the take no longer agree.
    const auto for_160 = apply_quality_requests(160, 120, 30, QualityProfile::current_compact, mean);
    const auto for_gif = apply_quality_requests(160, 120, 30, QualityProfile::current_gif_intermediate, mean);
    // Both must hold a value before the table dereferences them.
    ASSERT_TRUE(for_160 && for_gif);
    const char* const mismatch = "The quality request no longer matches the region or settings; prepare it again";
    struct Case {
        const char* name;
        core::DesktopRect region;
        std::uint32_t fps;
        std::optional<core::Size<std::uint32_t>> resize;
        PreparedQualityRequest prepared;
        const char* error;
    };
    // The resize case is refused because its output is 200×120, not the 160×120 it was prepared
    // for. In the growing case the region and rate do match, so the error is about the resize
    // itself.
    const Case cases[] = {
        {"another region", {0, 0, 200, 120}, 30, {}, *for_160, mismatch},
        {"another rate", {0, 0, 160, 120}, 24, {}, *for_160, mismatch},
        {"prepared before a resize", {0, 0, 320, 240}, 30, core::Size<std::uint32_t>{200, 120}, *for_160, mismatch},
        {"a GIF's own profile", {0, 0, 160, 120}, 30, {}, *for_gif, "Advanced bitrate requests apply to MP4 recording only"},
        {"a resize that grows", {0, 0, 160, 120}, 30, core::Size<std::uint32_t>{320, 240}, *for_160,
         "Recording resize supports downsampling on each axis only; the target was not adjusted"},
    };
    for (const auto& c : cases) {
        RecordingRequest request = take_request(dir, c.region);
        request.fps = c.fps;
        request.quality = c.prepared;
        request.resize = c.resize;
        auto session = create_recording_session(request, bars());
        ASSERT_TRUE(session.has_value()) << c.name;
        auto outcome = (*session)->wait();
        ASSERT_FALSE(outcome.has_value()) << c.name;
        EXPECT_EQ(outcome.error().message().en, c.error) << c.name;
    }
    // The same directory serves the whole table, so one stray file from any case would show here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(RecordingSession, ATakeWithoutAnyFrameLeavesNothingBehind) {
    testing::TempDataDir dir;
    const RecordingRequest request = take_request(dir, {0, 0, 64, 48});
    // With no picture at all there is nothing worth keeping, so unlike a take lost midway this one
    // must remove its staging folder.
    auto session = create_recording_session(request, bars(0));
    ASSERT_TRUE(session.has_value());
    EXPECT_FALSE((*session)->wait().has_value());
    EXPECT_TRUE(staging_folders(dir.path()).empty());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "take.mp4"));
}

TEST(RecordingSession, AStopBeforeTheFirstFrameStillSavesThatFrame) {
    testing::TempDataDir dir;
    // The stop is requested right after creation, normally before a picture has been captured. The
    // session must still write one frame, because a video without frames could not be published.
    auto session = create_recording_session(take_request(dir, {0, 0, 64, 48}), bars());
    ASSERT_TRUE(session.has_value());
    (*session)->request_stop();
    auto outcome = (*session)->wait();
    ASSERT_TRUE(outcome.has_value()) << outcome.error().message().en;
    EXPECT_GE(outcome->frames, 1u);
    const auto streams = testing::probe_streams(outcome->output);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(static_cast<std::uint64_t>(streams[0].frames), outcome->frames);
}

TEST(RecordingSession, AKilledRecordingIsRecoveredWithWhatItHadWritten) {
    testing::TempDataDir dir;
    platform::SpawnOptions options;
    // A separate process is needed: SIGKILL would take the test down with it if the recording ran
    // here.
    options.program = testing::test_peer_path("recording_peer");
    // Asks for 30 seconds, far longer than the test waits, so the peer is still recording when it
    // is killed.
    options.arguments = {(dir.path() / "take.mp4").string(), "30", "synthetic"};
    auto child = platform::Process::spawn(options);
    ASSERT_TRUE(child.has_value());
    // The staging folder appearing is the sign that the peer has begun. The two seconds after it
    // let enough video reach the disk for the frame and duration checks below.
    ASSERT_TRUE(wait_for([&] { return !staging_folders(dir.path()).empty(); }, milliseconds(10000)));
    std::this_thread::sleep_for(milliseconds(2000));
    // A live recording's folder is left alone.
    const RecoveryReport live = recover_interrupted_recordings(dir.path());
    EXPECT_TRUE(live.recovered.empty());
    EXPECT_TRUE(live.problems.empty());
    ASSERT_EQ(staging_folders(dir.path()).size(), 1u);
    // SIGKILL cannot be caught, so the peer gets no chance to finish its file or tidy up.
    ASSERT_TRUE(child->kill(SIGKILL).has_value());
    // Waits until the process is really gone. Otherwise the next session could still take the
    // folder for a live recording and leave it alone.
    ASSERT_TRUE(child->wait(10'000).has_value());

    // The next recording in the folder saves the interrupted take first, under its name.
    auto next = create_recording_session(take_request(dir, {0, 0, 160, 120}), bars(40));
    ASSERT_TRUE(next.has_value());
    (void)(*next)->wait();
    const auto saved = dir.path() / "take.mp4";
    const auto notices = (*next)->notices();
    ASSERT_FALSE(notices.empty());
    // The rescue is announced in the notices of the new session, even though that session's own
    // take fails.
    EXPECT_EQ(notices[0].en, "Saved an interrupted recording: " + saved.string());
    const auto streams = testing::probe_streams(saved);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(streams[0].codec_name, "h264");
    // 45 frames at 30 a second are 1.5 s, the same bound the duration check uses. It leaves room
    // for the part of the two seconds that had not been written out.
    EXPECT_GE(streams[0].frames, 45);
    auto reader = open_video_reader_with_fallback(saved);
    ASSERT_TRUE(reader.has_value());
    EXPECT_GE((*reader)->duration(), milliseconds(1500));
    // The second take failed after 40 frames: kept for the start after it.
    EXPECT_EQ(staging_folders(dir.path()).size(), 1u);
}

}  // namespace
}  // namespace brivanta::recording
