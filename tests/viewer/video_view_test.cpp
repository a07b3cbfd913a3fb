/*
 * Checks the video viewer from its key tables up to a VideoView that plays real files. The key and
 * seek functions are tested alone; the view tests write two small videos, open a queue and call
 * tick, which brings in the results of the file checks and the decoder. Work is therefore
 * asynchronous: a test acts, ticks until the state it expects appears, and then looks. A frame has
 * to be reported as painted before it can be exported. Window, Embedded and Popup views share
 * these paths but differ in their keys, in how they start and in how they end.
 */
#include "viewer/video_view.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "settings/ui_language.hpp"
#include "support/temp_data_dir.hpp"
#include "support/test_video_frames.hpp"

namespace brivanta::viewer {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The second field, the text of the key, stays empty; repeat marks the events of a key held down.
ui::KeyDownEvent key(std::string name, ui::Modifiers modifiers = {}, bool repeat = false) {
    return {std::move(name), "", modifiers, repeat};
}

TEST(VideoKeys, TheKeyTableNamesOneCommandPerKey) {
    const ui::Modifiers none{}, ctrl{.control = true}, shift{.shift = true}, alt{.alt = true};
    const ui::Modifiers fn{.function = true}, ctrl_shift{.control = true, .shift = true};
    struct Case {
        const char* key;
        ui::Modifiers modifiers;
        VideoKeyCommand command;
    };
    // An empty command means that the key does nothing here. The number is the step: seconds for
    // SeekBy, milliseconds for SubtitleDelay. Modifiers must match exactly, so Ctrl+Shift+C is not
    // Ctrl+C and Home with the function modifier is not Home.
    const Case cases[] = {
        {"space", none, {VideoKeyCode::TogglePlay}},  {"space", shift, {}},
        {"space", ctrl, {}},                          {"left", alt, {}},
        {"left", none, {VideoKeyCode::SeekBy, -5}},   {"right", none, {VideoKeyCode::SeekBy, 5}},
        {"up", none, {VideoKeyCode::Volume, 5}},      {"down", none, {VideoKeyCode::Volume, -5}},
        {"n", none, {VideoKeyCode::StepFrame}},       {"o", none, {}},
        {"o", ctrl, {VideoKeyCode::OpenVideos}},      {"w", ctrl, {VideoKeyCode::Close}},
        {"c", ctrl, {VideoKeyCode::CopyFrame}},       {"s", ctrl, {VideoKeyCode::SaveFrame}},
        {"c", ctrl_shift, {}},                        {"s", none, {}},
        {"pagedown", none, {VideoKeyCode::NextFile}}, {"pageup", none, {VideoKeyCode::PreviousFile}},
        {"g", none, {VideoKeyCode::SubtitleDelay, -500}}, {"h", none, {VideoKeyCode::SubtitleDelay, 500}},
        {"l", none, {VideoKeyCode::LoadSubtitles}},   {"f11", none, {VideoKeyCode::FullScreen}},
        {"home", none, {VideoKeyCode::SeekStart}},    {"end", none, {VideoKeyCode::SeekEnd}},
        {"escape", none, {VideoKeyCode::Escape}},     {"home", fn, {}},
        {"a", none, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(classify_viewer_key(key(c.key, c.modifiers)), c.command) << c.key;
}

// An embedded player takes the transport keys alone; whatever else it does not hand to its host
// stops in it.
TEST(VideoKeys, AnEmbeddedPlayerTakesOnlyTheTransportKeys) {
    const ui::Modifiers none{}, ctrl{.control = true};
    struct Case {
        const char* key;
        ui::Modifiers modifiers;
        VideoKeyCode code;
    };
    const Case cases[] = {
        {"space", none, VideoKeyCode::TogglePlay}, {"n", none, VideoKeyCode::StepFrame},
        {"right", none, VideoKeyCode::SeekBy},     {"down", none, VideoKeyCode::Volume},
        {"m", none, VideoKeyCode::ToggleMute},     {"escape", none, VideoKeyCode::Escape},
        {"home", none, VideoKeyCode::SeekStart},   {"end", none, VideoKeyCode::SeekEnd},
        {"f", none, VideoKeyCode::None},           {"f11", none, VideoKeyCode::None},
        {"o", ctrl, VideoKeyCode::None},           {"w", ctrl, VideoKeyCode::None},
        {"c", ctrl, VideoKeyCode::None},           {"l", none, VideoKeyCode::None},
        {"h", none, VideoKeyCode::None},           {"pagedown", none, VideoKeyCode::None},
        {"e", none, VideoKeyCode::None},           {"a", none, VideoKeyCode::None},
    };
    // Just the code is compared, so this table leaves the size and direction of a step open.
    for (const Case& c : cases) EXPECT_EQ(embedded_key_command(key(c.key, c.modifiers)).code, c.code) << c.key;
}

TEST(VideoKeys, RelativeSeeksClampToTheVideo) {
    struct Case {
        milliseconds position, duration;
        int seconds;
        std::optional<float> fraction;
    };
    // The target is position plus step, held within 0 and the duration, then divided by it: 2000 +
    // 5000 of 8000 ms is 7/8. A duration of 0 gives no fraction, as there is nothing to divide by.
    // The three fractions are exact in binary, so they can be compared for equality.
    const Case cases[] = {
        {milliseconds(3000), milliseconds(10000), -5, 0.0f},
        {milliseconds(8000), milliseconds(10000), 5, 1.0f},
        {milliseconds(2000), milliseconds(8000), 5, 7.0f / 8.0f},
        {milliseconds(2000), milliseconds(0), 5, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(seek_step_fraction(c.position, c.duration, c.seconds), c.fraction);
}

// Gives each test its own directory with two videos and the means to open and drive a view. The
// views are locals of the tests, so they are destroyed before dir_ is.
class VideoViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        first_ = dir_.path() / "first.mkv";
        second_ = dir_.path() / "second.mkv";
        // Ten frames at 10 per second: one second, with a frame at every multiple of 100 ms up to
        // 900. The tests rely on this when they wait for exact times. The second video swaps width
        // and height, so a frame's width tells which file it came from.
        testing::write_test_video(first_, 48, 32, 10, testing::moving_square_frames(48, 32, 10));
        testing::write_test_video(second_, 32, 48, 10, testing::moving_square_frames(32, 48, 4));
    }

    // Builds the queue, starts the file checks and opens the current entry. It returns without
    // ticking, so the view is still checking the file and has no frame yet. The recent list is
    // stored in the test's directory.
    std::unique_ptr<VideoView> open(std::vector<std::filesystem::path> paths, VideoViewMode mode = VideoViewMode::Window) {
        auto view = std::make_unique<VideoView>(*video::build_video_queue(paths), *video::start_video_file_checks(),
                                                dir_.path() / "video-recent.json", mode);
        view->open_queue_entry();
        return view;
    }

    // Ticks as the window does until `done`, for at most five seconds.
    static bool tick_until(VideoView& view, const std::function<bool()>& done) {
        // The condition is tested before the first tick, so one that already holds costs nothing.
        for (int i = 0; i < 500 && !done(); ++i) {
            (void)view.tick();
            std::this_thread::sleep_for(milliseconds(10));
        }
        // Asked once more because the last tick may have met it. After a success this is a second
        // call with no tick between, so a condition must be able to hold twice in a row.
        return done();
    }

    testing::TempDataDir dir_;
    std::filesystem::path first_, second_;
};

TEST_F(VideoViewTest, ChecksPlaysAndStepsThroughTheQueue) {
    const auto missing = dir_.path() / "missing.mkv";
    auto view = open({first_, missing, second_});
    // No tick has run yet, so the check of the file cannot have been taken in.
    EXPECT_TRUE(std::holds_alternative<VideoChecking>(view->mode()));
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    EXPECT_TRUE(std::holds_alternative<VideoPlaying>(view->mode()));
    // pick_ui_text chooses by the interface language, so the test holds in either one.
    EXPECT_EQ(view->title(), "first.mkv - " + std::string(settings::pick_ui_text("Lumetra · 视频查看", "Lumetra · Video viewer")));
    EXPECT_EQ(view->frames().newest->image->width, 48u);

    // The painted frame is the one frame export and the GIF marks use; the file goes on the list.
    view->on_frame_painted(view->frames().newest->serial);
    ASSERT_TRUE(view->frames().painted.has_value());
    // The list is written in the background; waiting for busy to clear as well means that the
    // write is over, not merely begun.
    ASSERT_TRUE(tick_until(*view, [&] { return !view->recent().list.empty() && !view->recent().busy; }));
    EXPECT_EQ(view->recent().list, (video::RecentVideos{first_}));

    EXPECT_EQ(view->handle_key(key("pagedown")), VideoKeyOutcome::Handled);
    // The missing file fails in its own entry and does not stop the queue: the next Page Down goes
    // on to the third.
    ASSERT_TRUE(tick_until(*view, [&] { return std::holds_alternative<VideoOpenFailed>(view->mode()); }));
    // The painted frame belonged to the first video; kept here, it could be exported under the
    // name of another file.
    EXPECT_FALSE(view->frames().painted.has_value());
    EXPECT_TRUE(std::holds_alternative<video::VideoFailed>(view->queue().entries[1].status));
    EXPECT_EQ(view->handle_key(key("pagedown")), VideoKeyOutcome::Handled);
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    EXPECT_EQ(view->frames().newest->image->width, 32u);
    EXPECT_EQ(view->queue().current, 2u);
    EXPECT_EQ(view->handle_key(key("pagedown")), VideoKeyOutcome::Handled);  // the last: stays
    EXPECT_EQ(view->queue().current, 2u);
    EXPECT_TRUE(std::holds_alternative<VideoPlaying>(view->mode()));
}

TEST_F(VideoViewTest, SpaceAndTheStepKeyDriveThePlayer) {
    auto view = open({first_});
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    EXPECT_TRUE(view->playing());
    EXPECT_EQ(view->handle_key(key("space")), VideoKeyOutcome::Handled);
    EXPECT_FALSE(view->playing());
    // The repeat is reported as handled, so it goes no further, yet the video stays paused.
    EXPECT_EQ(view->handle_key(key("space", {}, true)), VideoKeyOutcome::Handled);  // a held Space toggles once
    EXPECT_FALSE(view->playing());
    EXPECT_EQ(view->handle_key(key("home")), VideoKeyOutcome::Handled);
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest && view->frames().newest->time == milliseconds(0); }));
    // Serials tell frames apart, so a changed serial shows that the step has delivered a new
    // frame, whose time can then be checked: one frame on from 0 is 100 ms.
    const std::uint64_t at_start = view->frames().newest->serial;
    EXPECT_EQ(view->handle_key(key("n")), VideoKeyOutcome::Handled);
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest->serial != at_start; }));
    EXPECT_EQ(view->frames().newest->time, milliseconds(100));
    EXPECT_FALSE(view->playing());
    // Frame export takes the painted frame, at its time.
    EXPECT_FALSE(view->begin_frame_job(FrameJobKind::Save).has_value());
    view->on_frame_painted(view->frames().newest->serial);
    auto frame = view->begin_frame_job(FrameJobKind::Save);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(video::suggest_video_frame_file_name(*frame), "first_100ms.png");
    // A second job is refused while the first runs, even though it is of another kind.
    EXPECT_EQ(view->begin_frame_job(FrameJobKind::Copy).error().kind(), core::ErrorKind::busy);
    // Held as a separate object, so the job can still be named to finish_frame_job after Escape
    // has cancelled it. Its late result is then turned down and the slot is free.
    const core::CancelSource job = view->exports().frame_job->cancel;
    EXPECT_EQ(view->handle_key(key("escape")), VideoKeyOutcome::Handled);  // cancels the job
    EXPECT_FALSE(view->finish_frame_job(job));
    EXPECT_FALSE(view->exports().frame_job.has_value());
}

TEST_F(VideoViewTest, SubtitlesFollowTheFrameTimeAndTheirDelay) {
    // With nothing open, L is used up and answered in the status line. With a video it returns
    // LoadSubtitles instead, which leaves the choice of a file to the caller.
    auto none = open({});
    EXPECT_EQ(none->handle_key(key("l")), VideoKeyOutcome::Handled);
    EXPECT_NE(none->status_text().find(settings::pick_ui_text("请先打开视频，再载入本地字幕", "Open a video before loading subtitles")),
              std::string::npos);
    auto view = open({first_});
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    (void)view->handle_key(key("space"));
    EXPECT_EQ(view->handle_key(key("l")), VideoKeyOutcome::LoadSubtitles);
    const std::string srt = "1\n00:00:00,000 --> 00:00:00,250\nFirst line\n\n2\n00:00:00,500 --> 00:00:00,900\nSecond\n";
    // A load is a pair of calls: begin hands out a loader, and finish gives it back with the path
    // and the parsed result. Until then a second begin returns null.
    auto loader = view->begin_subtitle_load();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(view->begin_subtitle_load(), nullptr);  // one load at a time
    const std::atomic<bool> go_on{false};
    view->finish_subtitle_load(loader, dir_.path() / "first.srt",
                               video::parse_subtitles({reinterpret_cast<const std::uint8_t*>(srt.data()), srt.size()}, go_on));
    struct Case {
        milliseconds at;
        std::int32_t delay_keys;  // presses of H (+500 ms each)
        std::string text;
    };
    // The cue is looked up at the frame time minus the delay. At 700 ms with 500 ms of delay that
    // is 200, inside the first cue; at 200 ms it is -300, before any cue. At 300 ms without delay
    // the time falls in the gap between the two.
    const Case cases[] = {{milliseconds(0), 0, "First line"}, {milliseconds(300), 0, ""}, {milliseconds(700), 0, "Second"},
                          {milliseconds(700), 1, "First line"}, {milliseconds(200), 1, ""}};
    std::int32_t pressed = 0;
    for (const Case& c : cases) {
        // Presses add up over the cases and are not undone, so delay_keys must not fall from one
        // case to the next.
        for (; pressed < c.delay_keys; ++pressed) (void)view->handle_key(key("h"));
        (void)view->handle_key(key("home"));
        // The video lasts 1000 ms, so milliseconds over 1000 are the fraction. It was paused
        // above, so the frame stays where the seek puts it and the exact comparison of times can
        // succeed.
        view->seek_fraction(static_cast<float>(c.at.count()) / 1000.0f);
        ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest && view->frames().newest->time == c.at; }))
            << c.at.count();
        EXPECT_EQ(view->subtitle_text(), c.text) << c.at.count() << " delay " << c.delay_keys;
    }
    EXPECT_EQ(view->subtitles().delay_ms, 500);

    // The overlay holds at most 4 lines and 1000 characters; a cut ends in "…".
    struct Limit {
        std::string cues;  // SRT cues all showing at 0 s
        std::string text;
    };
    const std::string long_cue(1001, 'x');
    // The limit of four lines holds over the cues taken together: the second entry spreads the
    // same five lines over four cues and is cut at the same place. In the third the "…" follows
    // the 1000 characters kept and is not counted among them.
    const Limit limits[] = {
        {"1\n00:00:00,000 --> 00:00:05,000\na\nb\nc\nd\ne\n", "a\nb\nc\nd…"},
        {"1\n00:00:00,000 --> 00:00:05,000\na\nb\n\n2\n00:00:00,000 --> 00:00:05,000\nc\n\n3\n00:00:00,000 --> 00:00:05,000\nd\n\n"
         "4\n00:00:00,000 --> 00:00:05,000\ne\n",
         "a\nb\nc\nd…"},
        {"1\n00:00:00,000 --> 00:00:05,000\n" + long_cue + "\n", std::string(1000, 'x') + "…"},
    };
    for (const Limit& limit : limits) {
        // The 500 ms of delay from the cases above must not carry over to the new track: at 0 s a
        // delayed cue would not show yet.
        view->clear_subtitles();
        auto next = view->begin_subtitle_load();
        ASSERT_NE(next, nullptr);
        view->finish_subtitle_load(next, dir_.path() / "limits.srt",
                                   video::parse_subtitles({reinterpret_cast<const std::uint8_t*>(limit.cues.data()), limit.cues.size()},
                                                          go_on));
        ASSERT_TRUE(view->subtitles().track.has_value());
        (void)view->handle_key(key("home"));
        ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest && view->frames().newest->time == milliseconds(0); }));
        EXPECT_EQ(view->subtitle_text(), limit.text);
    }
}

TEST_F(VideoViewTest, RateLoopAndSeekBarDrag) {
    auto view = open({first_});
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    std::vector<float> rates;
    for (int i = 0; i < 6; ++i) {
        view->cycle_rate();
        rates.push_back(view->rate());
    }
    // The rates go round in a circle of five, starting from 1; the sixth press is back at 1.25.
    EXPECT_EQ(rates, (std::vector<float>{1.25f, 1.5f, 2.0f, 0.5f, 1.0f, 1.25f}));

    // A drag pauses the video; its release seeks to the pointer and plays on, as before the drag.
    ASSERT_TRUE(view->playing());
    view->begin_seek_drag(0.5f);
    EXPECT_TRUE(view->seek_dragging());
    EXPECT_FALSE(view->playing());
    view->update_seek_drag(0.6f, false);
    // The release position counts, not the last one of the drag: 0.3 of 1000 ms is 300. The wait
    // below accepts later frames too, because the video is playing again.
    view->end_seek_drag(0.3f);
    EXPECT_FALSE(view->seek_dragging());
    EXPECT_TRUE(view->playing());
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest && view->frames().newest->time >= milliseconds(300); }));

    // With the loop on, the end starts the video again.
    view->toggle_loop();
    view->cycle_rate();  // 1.5×
    bool ended = false;
    ASSERT_TRUE(tick_until(*view, [&] {
        // ended records that a frame from the last stretch was seen. Without it the position just
        // after the seek to 300 ms would already satisfy the second condition, and no restart
        // would be proven.
        if (view->frames().newest && view->frames().newest->time >= milliseconds(900)) ended = true;
        return ended && view->playing() && view->position().position < milliseconds(500);
    }));
}

TEST_F(VideoViewTest, TheDetailsNameTheFileItsFramesAndItsSound) {
    auto none = open({});
    ASSERT_EQ(none->detail_rows().size(), 1u);
    EXPECT_EQ(none->detail_rows()[0].value.en, "Details appear when a video opens");
    auto view = open({first_});
    // The facts about the source may arrive after the first frame. Until they do the last row
    // reads "Reading…", so the wait covers both.
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value() && view->detail_rows().back().value.en != "Reading…"; }));
    std::vector<std::pair<std::string, std::string>> shown;
    for (const VideoDetailRow& row : view->detail_rows()) shown.emplace_back(row.label.en, row.value.en);
    // The rows join what the decoder delivered, such as the frame size, with what the source
    // reports. A stream's row has an empty label, since its text already names the kind and
    // number.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"File", first_.string()},
                                                                       {"Decoded frame", "48 × 32"},
                                                                       {"Duration", "0:01"},
                                                                       {"Source frame rate", "10.000 fps"},
                                                                       {"Source rotation", "0°"},
                                                                       {"Source streams", "1 reported by the media source"},
                                                                       {"", "Video stream #0 · Codec: ffv1"},
                                                                       {"Active audio", "No audio output"}}));
}

TEST_F(VideoViewTest, MinimisingPausesAndRestoringPlaysOnOnlyWhatPlayed) {
    auto view = open({first_});
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    ASSERT_TRUE(view->playing());
    (void)view->tick(true);
    EXPECT_FALSE(view->playing());
    // The tick pauses this start too, but remembers it as playing, so the video goes on once the
    // window is restored.
    view->toggle_play();  // started while minimised: paused again by the next tick
    (void)view->tick(true);
    EXPECT_FALSE(view->playing());
    (void)view->tick(false);
    EXPECT_TRUE(view->playing());

    (void)view->handle_key(key("space"));  // paused by the user
    (void)view->tick(true);
    (void)view->tick(false);
    // Restoring resumes what minimising had paused; a pause made by the user outlasts both.
    EXPECT_FALSE(view->playing());
}

// A preview stays on its first frame, silent, until the user plays it, and is no file the user
// opened: the recent list does not hear of it.
TEST_F(VideoViewTest, AnEmbeddedViewStartsPausedMutedAndOffTheRecentList) {
    auto view = open({first_}, VideoViewMode::Embedded);
    EXPECT_TRUE(view->muted());
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    // Painting is the step after which a window's view puts its file on the recent list. It is
    // done here as well, with ticks after it, so that the missing list file means something.
    view->on_frame_painted(view->frames().newest->serial);
    for (int i = 0; i < 20; ++i) (void)view->tick();
    EXPECT_FALSE(view->playing());
    EXPECT_EQ(view->frames().newest->time, milliseconds(0));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "video-recent.json"));
    EXPECT_EQ(view->handle_embedded_key(key("space")), VideoKeyOutcome::Handled);
    EXPECT_TRUE(view->playing());
    // Playing does not lift the mute; the two are separate states.
    EXPECT_TRUE(view->muted());
}

TEST_F(VideoViewTest, AnEmbeddedViewLeavesFindAndEscapeToItsHostAndSwallowsTheRest) {
    auto view = open({first_}, VideoViewMode::Embedded);
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    // With a painted frame at hand Ctrl+C and Ctrl+S would have something to export, so the
    // absence of a job further down shows that the keys were stopped.
    view->on_frame_painted(view->frames().newest->serial);
    const ui::Modifiers ctrl{.control = true};
    EXPECT_EQ(view->handle_embedded_key(key("f", ctrl)), VideoKeyOutcome::Ignored);
    EXPECT_EQ(view->handle_embedded_key(key("escape")), VideoKeyOutcome::Ignored);
    // The host gets the first Escape; the repeats of a held key stop here, so it does not act on
    // them.
    EXPECT_EQ(view->handle_embedded_key(key("escape", {}, true)), VideoKeyOutcome::Handled);
    // The window's commands do nothing here and reach no one.
    for (const auto& [name, modifiers] : {std::pair{"f", ui::Modifiers{}}, {"f11", {}}, {"o", ctrl}, {"w", ctrl}, {"c", ctrl},
                                          {"s", ctrl}, {"l", {}}, {"a", {}}, {"pagedown", {}}, {"f", {.control = true, .shift = true}}})
        EXPECT_EQ(view->handle_embedded_key(key(name, modifiers)), VideoKeyOutcome::Handled) << name;
    EXPECT_FALSE(view->exports().frame_job.has_value());
    EXPECT_FALSE(view->subtitles().loader);
    EXPECT_EQ(view->queue().current, 0u);

    // During a drag of the seek bar Escape ends the drag, with its last seek, and goes no further.
    view->begin_seek_drag(0.0f);
    // The drag asks for 0.5 of a second, the frame at 500 ms. Ending it with Escape keeps that
    // position, and since the preview was paused before the drag it stays paused.
    view->update_seek_drag(0.5f, false);
    ASSERT_TRUE(view->seek_dragging());
    EXPECT_EQ(view->handle_embedded_key(key("escape")), VideoKeyOutcome::Handled);
    EXPECT_FALSE(view->seek_dragging());
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest->time == milliseconds(500); }));
    EXPECT_FALSE(view->playing());
}

TEST_F(VideoViewTest, UnloadingAnEmbeddedViewLetsTheVideoGoAndTheViewTakesAnother) {
    auto view = open({first_}, VideoViewMode::Embedded);
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    view->unload();
    EXPECT_FALSE(view->current_path());
    EXPECT_TRUE(std::holds_alternative<VideoNothingOpen>(view->mode()));
    EXPECT_FALSE(view->frames().newest.has_value());
    // Work begun for the old video may still finish after unload, so the ticks give such a result
    // the chance to turn up.
    for (int i = 0; i < 10; ++i) (void)view->tick();
    EXPECT_FALSE(view->frames().newest.has_value());  // no late frame or check result comes back
    view->open_queue(*video::build_video_queue(std::vector{second_}));
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    EXPECT_EQ(view->frames().newest->image->width, 32u);
    // The next video follows the rule for embedded views as well: it waits at its first frame.
    EXPECT_FALSE(view->playing());

    // A window's view has no unloading: it keeps its video.
    auto window = open({first_});
    window->unload();
    EXPECT_EQ(window->current_path(), first_);
}

// "Open viewer" pauses the preview first; a file that is gone by then is said in the status line.
TEST_F(VideoViewTest, OpenViewerPausesThePreviewAndSaysWhyNoWindowOpened) {
    auto view = open({first_}, VideoViewMode::Embedded);
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    // An embedded view starts paused, so it has to be set playing before the pause can be seen.
    view->toggle_play();
    ASSERT_TRUE(view->playing());
    std::filesystem::remove(first_);
    view->open_in_viewer_window();
    EXPECT_FALSE(view->playing());
    const auto message = view->status_message();
    ASSERT_TRUE(message.has_value());
    EXPECT_NE(message->en.find("first.mkv"), std::string::npos) << message->en;
}

// A popup plays like the window; it gives Escape and Ctrl+W to its host as a dismissal, even
// during a drag or with its audio menu open, and lets no key through.
TEST_F(VideoViewTest, APopupPlaysAndHandsEscapeAndCtrlWToItsHostAndNoKeyThrough) {
    auto view = open({first_, second_}, VideoViewMode::Popup);
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    EXPECT_TRUE(view->playing());
    EXPECT_FALSE(view->muted());
    const ui::Modifiers ctrl{.control = true};
    // Close is an outcome for the host to act on; the view itself stays open, which is why the
    // test can go on using it.
    EXPECT_EQ(view->handle_key(key("escape")), VideoKeyOutcome::Close);
    EXPECT_EQ(view->handle_key(key("w", ctrl)), VideoKeyOutcome::Close);
    // A held Escape asks for one dismissal, not a series of them.
    EXPECT_EQ(view->handle_key(key("escape", {}, true)), VideoKeyOutcome::Handled);
    for (const char* name : {"f", "f11", "b", "e", "p"}) EXPECT_EQ(view->handle_key(key(name)), VideoKeyOutcome::Handled) << name;
    // Shift+Space stands for no command in the key table, and still the popup does not pass it on.
    EXPECT_EQ(view->handle_key(key("space", {.shift = true})), VideoKeyOutcome::Handled);
    EXPECT_EQ(view->handle_key(key("pagedown")), VideoKeyOutcome::Handled);  // the queue still steps
    EXPECT_EQ(view->queue().current, 1u);
    (void)view->handle_key(key("a"));
    ASSERT_TRUE(view->audio_menu_open());
    // In a popup Escape is a dismissal before it is the menu's own closing key.
    EXPECT_EQ(view->handle_key(key("escape")), VideoKeyOutcome::Close);
    view->begin_seek_drag(0.3f);
    EXPECT_EQ(view->handle_key(key("escape")), VideoKeyOutcome::Close);

    // A window's view keeps the keys it does not know for its window.
    auto window = open({first_});
    // The same key that a popup swallows is passed on here, so the window around the view can use
    // it.
    EXPECT_EQ(window->handle_key(key("e")), VideoKeyOutcome::Ignored);
    EXPECT_EQ(window->handle_key(key("escape")), VideoKeyOutcome::Handled);
}

TEST_F(VideoViewTest, ClosingAPopupEndsItOnceAndForAll) {
    auto view = open({first_}, VideoViewMode::Popup);
    ASSERT_TRUE(tick_until(*view, [&] { return view->frames().newest.has_value(); }));
    view->close_popup();
    EXPECT_FALSE(view->alive());
    EXPECT_FALSE(view->current_path());
    // Closing releases the path and the frame at once, with no tick needed.
    EXPECT_FALSE(view->frames().newest.has_value());
    EXPECT_FALSE(view->playing());
    view->close_popup();  // the second does nothing
    EXPECT_FALSE(view->alive());
    // A key that arrives after the end is used up without effect, so neither the host nor the
    // closed player acts on it.
    EXPECT_EQ(view->handle_key(key("space")), VideoKeyOutcome::Handled);
    EXPECT_FALSE(view->playing());
    // Only a popup closes so.
    auto window = open({first_});
    // A window's view ignores the call and remains alive, as it does with unload.
    window->close_popup();
    EXPECT_TRUE(window->alive());
}

}  // namespace
}  // namespace brivanta::viewer
