/*
 * Takes a recording window through ready, countdown, recording, paused, stopping and finished, and
 * checks the options, file names, popups, quality draft and status line around those modes. The
 * tests press the control's buttons and pass in the time, while work that ends later, such as
 * writing the file, is picked up by tick(). Of the two shared engines, one really records moving
 * bars and the other refuses but keeps the request, for tests that care only about what is asked.
 * Each control works in a temporary folder, where stored options and takes can be read back.
 */
#include <gtest/gtest.h>

#include <thread>

#include "recording_window/recording_control.hpp"
#include "recording_window/recording_output_path.hpp"
#include "support/file_text.hpp"
#include "support/moving_bars_frames.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording_window {
namespace {

using namespace std::chrono_literals;

// The real engine over a synthetic picture: every start counts, every take is written.
struct Engine {
    // Raised before the session is created, so a start that then fails is counted as well.
    int starts = 0;
    // The returned function holds `this`, so an engine has to outlive the control that uses it.
    // The tests declare the engine first for that reason.
    SessionStarter starter() {
        return [this](recording::RecordingRequest request) {
            ++starts;
            // The picture is made in the width and height the session asks for; the desktop
            // rectangle is ignored, so no screen is needed.
            return recording::create_recording_session(
                std::move(request), [](const core::DesktopRect&, std::uint32_t w, std::uint32_t h)
                                        -> core::Result<std::unique_ptr<recording::FrameSource>> {
                    return std::make_unique<testing::MovingBarsFrames>(w, h);
                });
        };
    }
};

// The small 64 × 48 area keeps encoding cheap. Experiments stay at their default, which is off.
RecordingControlSetup setup(const testing::TempDataDir& dir, Engine& engine) {
    return {{0, 0, 64, 48}, dir.path(), engine.starter(), {}};
}

// Ticks until the mode leaves `from` (or gives up after 20 s).
void tick_until_not(RecordingControl& control, WindowPhase from) {
    // The phase is coarser than the mode: Stopping still belongs to WindowPhase::recording, so
    // leaving that phase means the file is done. Giving up is not reported, so callers have to
    // check what they find afterwards.
    for (int i = 0; i < 2000 && window_phase(control.mode()) == from; ++i) {
        control.tick(ControlClock::now());
        std::this_thread::sleep_for(10ms);
    }
}

// A window whose stored options ask for a three-second delay, its record button pressed at t0.
struct CountdownStarted {
    testing::TempDataDir dir;
    Engine engine;
    std::optional<RecordingControl> control;
    // The tests add to this one moment instead of sleeping, so the countdown depends only on the
    // times passed in and gives the same result on a slow machine.
    ControlClock::time_point t0 = ControlClock::now();
    CountdownStarted() {
        // Has to be on disk before the control is built, so that it starts with the delay.
        testing::write_file(dir.path() / "recording.json", R"({"delay":3})");
        control.emplace(setup(dir, engine));
        control->press_record(t0);
    }
};

TEST(RecordingControl, ADelayRunsTheCountdownBeforeTheSessionStarts) {
    CountdownStarted started;
    auto& control = *started.control;
    auto& engine = started.engine;
    const auto t0 = started.t0;
    ASSERT_TRUE(std::holds_alternative<Countdown>(control.mode()));
    // The number is the time left, rounded up to whole seconds: after 10 ms 2.99 s are left, which
    // gives 3, and after 1500 ms 1.5 s are left, which gives 2.
    EXPECT_EQ(control.countdown_number(t0 + 10ms), 3u);
    EXPECT_EQ(control.timer_text(t0 + 600ms), "-3s");
    EXPECT_EQ(control.countdown_number(t0 + 1500ms), 2u);
    // One millisecond early, the tick changes nothing and returns false. At exactly three seconds
    // it returns true and has already started the session.
    EXPECT_FALSE(control.tick(t0 + 2999ms));
    EXPECT_EQ(engine.starts, 0);
    EXPECT_TRUE(control.tick(t0 + 3s));
    EXPECT_EQ(engine.starts, 1);
    EXPECT_TRUE(std::holds_alternative<Recording>(control.mode()));
}

TEST(RecordingControl, PressingAgainDuringTheCountdownCancelsIt) {
    CountdownStarted started;
    auto& control = *started.control;
    auto& engine = started.engine;
    const auto t0 = started.t0;
    control.press_record(t0 + 500ms);
    EXPECT_TRUE(std::holds_alternative<Ready>(control.mode()));
    // Five seconds is past the end of the cancelled countdown, so a countdown that was still alive
    // would start the engine here.
    EXPECT_FALSE(control.tick(t0 + 5s));
    EXPECT_EQ(engine.starts, 0);
}

TEST(RecordingControl, RecordPauseStopFinishRerecord) {
    testing::TempDataDir dir;
    Engine engine;
    RecordingControl control(setup(dir, engine));
    control.press_record(ControlClock::now());
    ASSERT_TRUE(std::holds_alternative<Recording>(control.mode()));
    // The engine really records, so real time has to pass for it to get frames. The check for more
    // than zero frames further down depends on this.
    std::this_thread::sleep_for(400ms);
    control.toggle_pause();
    EXPECT_TRUE(std::holds_alternative<Paused>(control.mode()));
    control.toggle_pause();
    EXPECT_TRUE(std::holds_alternative<Recording>(control.mode()));
    std::this_thread::sleep_for(300ms);
    control.press_record(ControlClock::now());
    // The second press only asks for the end. The take is not available until ticks have seen the
    // file finished.
    EXPECT_TRUE(std::holds_alternative<Stopping>(control.mode()));
    tick_until_not(control, WindowPhase::recording);
    ASSERT_TRUE(std::holds_alternative<Finished>(control.mode()));
    // Kept in a local because the re-record below drops the take, and the path is still needed to
    // check that its file is gone.
    const auto file = control.take_file();
    ASSERT_TRUE(file);
    EXPECT_TRUE(std::filesystem::is_regular_file(*file));
    EXPECT_EQ(file->parent_path().filename(), "recordings");
    EXPECT_GT(std::get<Finished>(control.mode()).take.frames, 0u);
    control.rerecord();
    EXPECT_TRUE(std::holds_alternative<Ready>(control.mode()));
    EXPECT_FALSE(std::filesystem::exists(*file));
}

// A short take, finished.
void record_take(RecordingControl& control) {
    // With no delay stored, the first press records at once and the second one stops.
    control.press_record(ControlClock::now());
    std::this_thread::sleep_for(300ms);
    control.press_record(ControlClock::now());
    tick_until_not(control, WindowPhase::recording);
}

TEST(RecordingControl, TheLastTakesEncodingReportOutlivesItsSessionAndARerecord) {
    testing::TempDataDir dir;
    Engine engine;
    RecordingControl control(setup(dir, engine));
    EXPECT_FALSE(control.encoding_report().has_value());
    record_take(control);
    ASSERT_TRUE(std::holds_alternative<Finished>(control.mode()));
    ASSERT_TRUE(control.encoding_report().has_value());
    // Copied before the re-record, so the later comparison is with the report as it was and not
    // with the control's own object.
    const recording::RecordingReport kept = *control.encoding_report();
    EXPECT_EQ(kept.writer_report["name"], "libx264");
    control.rerecord();
    ASSERT_TRUE(control.encoding_report().has_value());
    EXPECT_EQ(*control.encoding_report(), kept);
}

TEST(RecordingControl, RerecordDeletesOnlyFilesUnchangedSinceTheyWereWritten) {
    testing::TempDataDir dir;
    Engine engine;
    RecordingControl control(setup(dir, engine));
    record_take(control);
    const auto take = control.take_file();
    ASSERT_TRUE(take);
    EXPECT_EQ(control.outputs().session_output->path, *take);
    const auto gif = dir.path() / "take.gif";
    testing::write_file(gif, "GIF89a frames");
    // The file has to be complete before it is remembered, because its state at this moment is
    // what later checks compare against.
    control.remember_take_gif(gif);
    EXPECT_EQ(control.take_gif(), gif);
    // Edited outside: the GIF is no longer this take's, and the re-record leaves it.
    testing::write_file(gif, "GIF89a frames, edited");
    // Nothing told the control about the edit, so the call itself must look at the file again.
    EXPECT_FALSE(control.take_gif());
    control.rerecord();
    EXPECT_TRUE(std::filesystem::exists(gif));
    // The two outputs are judged separately: the edited GIF stays, while the untouched video is
    // deleted.
    EXPECT_FALSE(std::filesystem::exists(*take));

    record_take(control);
    const auto second = control.take_file();
    ASSERT_TRUE(second);
    // Now the video itself is changed from outside. The re-record still returns to Ready but must
    // leave the file alone.
    testing::write_file(*second, "replaced by the user");
    control.rerecord();
    EXPECT_TRUE(std::holds_alternative<Ready>(control.mode()));
    EXPECT_EQ(testing::read_file(*second), "replaced by the user");
}

TEST(RecordingControl, ClosingWhileRecordingWaitsForTheFile) {
    testing::TempDataDir dir;
    Engine engine;
    RecordingControl control(setup(dir, engine));
    control.press_record(ControlClock::now());
    std::this_thread::sleep_for(300ms);
    // False means the window has to stay open for now. The request itself ends the recording, with
    // no second press, and should_close() turns true once the file is finished.
    EXPECT_FALSE(control.request_close());
    EXPECT_FALSE(control.should_close());
    ASSERT_TRUE(control.status(ControlClock::now()));
    EXPECT_EQ(control.status(ControlClock::now())->text.en, "Finishing encoding; closes automatically when done…");
    tick_until_not(control, WindowPhase::recording);
    EXPECT_TRUE(control.should_close());
}

TEST(RecordingControl, AFailedStartStaysReadyWithALastingMessage) {
    testing::TempDataDir dir;
    RecordingControl control({{0, 0, 64, 48}, dir.path(),
                              [](recording::RecordingRequest) -> core::Result<std::unique_ptr<recording::RecordingSession>> {
                                  return core::Error::unavailable({"没有画面", "No picture"});
                              },
                              {}});
    const auto t0 = ControlClock::now();
    control.press_record(t0);
    EXPECT_TRUE(std::holds_alternative<Ready>(control.mode()));
    // An hour later the message is still up, whereas a notice is gone after six seconds.
    const auto status = control.status(t0 + 1h);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text.en, "Cannot start recording: No picture");
}

TEST(RecordingControl, OptionChangesAreStoredAndOnlyWhileReady) {
    testing::TempDataDir dir;
    Engine engine;
    {
        // The inner scope destroys this control, so whatever is loaded afterwards can only have
        // come from the file.
        RecordingControl control(setup(dir, engine));
        control.choose_option(DelayChoice{4});  // not offered: stored as 0
        control.toggle_system_audio();
        control.choose_option(FrameRateChoice{24});
    }
    const auto stored = load_recording_options(dir.path());
    EXPECT_EQ(stored.delay, 0u);
    EXPECT_TRUE(stored.system_audio);
    EXPECT_EQ(stored.fps, 24u);
    RecordingControl control(setup(dir, engine));
    control.choose_option(DelayChoice{5});
    // The delay of five seconds turns this press into a countdown. The window is then no longer
    // ready, so the two changes that follow must reach neither the delay nor the microphone in the
    // file.
    control.press_record(ControlClock::now());
    control.choose_option(DelayChoice{1});
    control.toggle_microphone();
    EXPECT_EQ(load_recording_options(dir.path()).delay, 5u);
    EXPECT_FALSE(load_recording_options(dir.path()).microphone);
}

TEST(RecordingOutputPath, TimestampedNamesWithCounters) {
    testing::TempDataDir dir;
    // std::tm counts years from 1900 and months from 0, so month 2 becomes 03 in the name.
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 6;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 2;
    const auto folder = dir.path() / "recordings";
    auto first = recording_output_path(dir.path(), Preset::compact_mp4, t);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->filename(), "录屏_20260306_090502.mp4");
    // The name is taken by an existing file, which pushes the next MP4 to counter 1. Both MP4
    // presets share the extension and therefore also the counters.
    testing::write_file(*first, "x");
    EXPECT_EQ(recording_output_path(dir.path(), Preset::high_quality_mp4, t)->filename(), "录屏_20260306_090502_1.mp4");
    // The GIF has another extension, so the existing MP4 does not stand in its way and it needs no
    // counter.
    EXPECT_EQ(recording_output_path(dir.path(), Preset::gif, t)->filename(), "录屏_20260306_090502.gif");
    testing::write_file(folder / "录屏_20260306_090502_1.gif.mp4", "x");
    // No _1.mp4 exists at this point, but the _1.gif.mp4 blocks counter 1 as well, so the next
    // name is _2.
    EXPECT_EQ(recording_output_path(dir.path(), Preset::compact_mp4, t)->filename(), "录屏_20260306_090502_2.mp4");
    // The plain name and counter 1 are already blocked, and this fills 2 to 99. With every counter
    // used up, the call has to fail instead of handing out a name that would overwrite a take.
    for (int i = 2; i < 100; ++i) testing::write_file(folder / ("录屏_20260306_090502_" + std::to_string(i) + ".mp4"), "x");
    const auto full = recording_output_path(dir.path(), Preset::compact_mp4, t);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().message().en, "Too many recording file name conflicts");
}

}  // namespace
}  // namespace brivanta::recording_window

namespace brivanta::recording_window {
namespace {

// An engine that refuses to start but keeps what it was asked for.
struct RefusingEngine {
    // Only a start fills this, so an empty value proves that the engine was never asked.
    std::optional<recording::RecordingRequest> asked;
    SessionStarter starter() {
        return [this](recording::RecordingRequest request) -> core::Result<std::unique_ptr<recording::RecordingSession>> {
            asked = std::move(request);
            return core::Error::unavailable({"不录", "Not recording"});
        };
    }
};

// Switches experiments on, without which the quality draft cannot be edited.
RecordingControlSetup experimental_setup(const testing::TempDataDir& dir, RefusingEngine& engine) {
    RecordingControlSetup s{{0, 0, 64, 48}, dir.path(), engine.starter(), {}};
    s.experimental_media = true;
    return s;
}

TEST(RecordingControlPopups, ChoosingAPresetDropsTheQualityCandidateAndClosesTheMenu) {
    testing::TempDataDir dir;
    RefusingEngine engine;
    RecordingControl control(experimental_setup(dir, engine));
    // The candidate is set and the menu opened first, so that the resets after the preset choice
    // have something to undo.
    control.choose_quality_candidate(5);
    ASSERT_EQ(control.quality_candidate(), 5);
    control.toggle_popup(RecordingPopup::format);
    control.choose_option(PresetChoice{Preset::gif});
    EXPECT_EQ(control.quality_candidate(), kCurrentSettingsCandidate);
    EXPECT_FALSE(control.popup());
    EXPECT_EQ(load_recording_options(dir.path()).preset, Preset::gif);
    // No candidate for a GIF.
    control.choose_quality_candidate(4);
    // A candidate chosen under GIF is ignored without an error, and the current settings stay
    // selected.
    EXPECT_EQ(control.quality_candidate(), kCurrentSettingsCandidate);
}

TEST(RecordingControlPopups, TheInputDisplayMenuStaysOpenAndTogglingTheOpenPopupClosesIt) {
    testing::TempDataDir dir;
    RefusingEngine engine;
    RecordingControl control(experimental_setup(dir, engine));
    control.toggle_popup(RecordingPopup::input_display);
    // Two choices follow each other without reopening the menu, so the second also shows that the
    // first was made with the menu still up.
    control.choose_option(InputFlagChoice{InputFlag::keys});
    control.choose_option(KeyPositionChoice{KeyPosition::top_right});
    EXPECT_EQ(control.popup(), RecordingPopup::input_display);
    const auto stored = load_recording_options(dir.path());
    EXPECT_TRUE(stored.show_keys);
    EXPECT_EQ(stored.key_position, KeyPosition::top_right);
    // Toggling another popup replaces the open one; only toggling the open one leaves none.
    control.toggle_popup(RecordingPopup::frame_rate);
    EXPECT_EQ(control.popup(), RecordingPopup::frame_rate);
    control.toggle_popup(RecordingPopup::frame_rate);
    EXPECT_FALSE(control.popup());
}

TEST(RecordingControlPopups, TheEncoderPolicyGoesToTheNextStartButNotIntoTheFile) {
    testing::TempDataDir dir;
    RefusingEngine engine;
    RecordingControl control(experimental_setup(dir, engine));
    control.choose_option(EncoderPolicyChoice{recording::EncoderPolicy::software_only});
    EXPECT_EQ(control.encoder_policy(), recording::EncoderPolicy::software_only);
    // Nothing has been stored in this folder yet, so a missing file shows that the policy choice
    // did not save the options.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "recording.json"));
    control.press_record(ControlClock::now());
    // The engine refuses, but it keeps the request first, and that is all this check needs.
    ASSERT_TRUE(engine.asked);
    EXPECT_EQ(engine.asked->policy, recording::EncoderPolicy::software_only);
}

TEST(RecordingControlPopups, AnUnreadableDraftRefusesTheStartWithTheAdvancedPopupOnItsReason) {
    testing::TempDataDir dir;
    RefusingEngine engine;
    RecordingControl control(experimental_setup(dir, engine));
    // A reference to the control's own draft, so the edits here and the later switch-off reach it
    // directly.
    auto& draft = control.quality_editor().draft();
    draft.enabled = true;
    draft.mean = SetMode::set;
    // The comma makes the number unreadable. The text is read at the press and not before, and it
    // counts only because the row's mode is set and the draft is enabled.
    draft.texts[static_cast<std::size_t>(QualityRow::mean)] = "2,5";
    control.press_record(ControlClock::now());
    // The draft is checked before the engine is asked, so a bad value cannot reach a request.
    EXPECT_FALSE(engine.asked);
    EXPECT_TRUE(std::holds_alternative<Ready>(control.mode()));
    EXPECT_EQ(control.popup(), RecordingPopup::advanced_quality);
    ASSERT_TRUE(control.quality_editor().validation());
    const auto status = control.status(ControlClock::now());
    ASSERT_TRUE(status);
    // Only the beginning is compared, because the reason from the draft follows it.
    EXPECT_TRUE(status->text.zh.starts_with("无法开始录屏：")) << status->text.zh;
    // Switched off, the same draft is kept but no longer read.
    draft.enabled = false;
    control.press_record(ControlClock::now());
    // This start is refused by the engine too, but being asked at all proves that the draft no
    // longer stood in the way.
    EXPECT_TRUE(engine.asked);
}

}  // namespace
}  // namespace brivanta::recording_window

namespace brivanta::recording_window {
namespace {

TEST(RecordingControlPopups, TheAdvancedDraftChangesOnlyWhileEditableAndItsChipsOnlyWhileSwitchedOn) {
    testing::TempDataDir dir;
    RefusingEngine engine;
    {
        RecordingControlSetup plain{{0, 0, 64, 48}, dir.path(), engine.starter(), {}};
        RecordingControl control(std::move(plain));  // experiments off
        // Without experiments the switch is ignored, and the draft stays as it was.
        control.toggle_advanced_quality();
        EXPECT_FALSE(control.quality_editor().draft().enabled);
    }
    RecordingControl control(experimental_setup(dir, engine));
    // The number picks a chip within its setting: 1 is `set` for the size and `peak_vbr` for the
    // rate.
    control.set_quality_mode({QualitySetting::size, 1});
    EXPECT_EQ(control.quality_editor().draft().size, SetMode::inherit);  // the switch is off
    control.toggle_advanced_quality();
    // An old message is put there on purpose, so that the next accepted change can be seen to
    // clear it.
    control.quality_editor().set_validation("stale");
    control.set_quality_mode({QualitySetting::size, 1});
    EXPECT_EQ(control.quality_editor().draft().size, SetMode::set);
    EXPECT_FALSE(control.quality_editor().validation());
    // Width and height now take input.
    EXPECT_EQ(control.quality_editor().row_mask(), 0b11);
    control.set_quality_mode({QualitySetting::rate, 1});
    EXPECT_EQ(control.quality_editor().draft().rate, RateControl::peak_vbr);
    control.choose_option(PresetChoice{Preset::gif});
    // With a GIF the draft is not editable although its switch is on, so the chip must not move.
    control.set_quality_mode({QualitySetting::gop, 2});
    EXPECT_EQ(control.quality_editor().draft().gop, ClearableMode::inherit);
    control.reset_quality_draft();  // not editable with a GIF: the draft is kept
    EXPECT_TRUE(control.quality_editor().draft().enabled);
    control.choose_option(PresetChoice{Preset::compact_mp4});
    control.reset_quality_draft();
    // Back on MP4 the reset works and returns everything to the defaults. That includes the switch
    // itself, so no row takes input any more.
    EXPECT_EQ(control.quality_editor().draft(), RecordingQualityDraft{});
    EXPECT_EQ(control.quality_editor().row_mask(), 0);
}

TEST(RecordingControlPopups, PressingRecordClosesTheOpenPopup) {
    testing::TempDataDir dir;
    // The delay makes the press begin a countdown, so the popup has to close at the press itself,
    // before the engine is ever asked.
    testing::write_file(dir.path() / "recording.json", R"({"delay":3})");
    RefusingEngine engine;
    RecordingControl control(experimental_setup(dir, engine));
    control.toggle_popup(RecordingPopup::input_display);
    control.press_record(ControlClock::now());
    EXPECT_TRUE(std::holds_alternative<Countdown>(control.mode()));
    EXPECT_FALSE(control.popup());
}

}  // namespace
}  // namespace brivanta::recording_window

namespace brivanta::recording_window {
namespace {

TEST(RecordingControlStatus, AHoveredWarningStaysAtLeastOneAndAHalfSecondsLonger) {
    testing::TempDataDir dir;
    RefusingEngine engine;
    RecordingControl control(experimental_setup(dir, engine));
    const auto t0 = ControlClock::now();
    control.show_status({"注意", "Careful"}, StatusKind::notice, t0);
    // A notice lasts six seconds, and holding promises 1.5 s from the hover. From 1 s on that
    // reaches only 2.5 s, and the earlier end must not replace the later one.
    control.hold_status(t0 + 1s);  // 5 s left: nothing changes
    EXPECT_FALSE(control.status(t0 + 6s));
    // Shown again to start from a full six seconds, so the first hold cannot affect the next one.
    control.show_status({"注意", "Careful"}, StatusKind::notice, t0);
    // 5.5 s plus 1.5 s is 7 s, so the text is still up at 6.9 s and gone at exactly 7 s.
    control.hold_status(t0 + 5500ms);  // 0.5 s left: held to 7 s
    EXPECT_TRUE(control.status(t0 + 6900ms));
    EXPECT_FALSE(control.status(t0 + 7s));
    // Information is not held.
    control.show_status({"好", "Fine"}, StatusKind::brief, t0);
    // A brief message lasts four seconds. If it were held at 3.9 s it would stay until 5.4 s, so
    // its absence at 4 s shows that the hold did nothing.
    control.hold_status(t0 + 3900ms);
    EXPECT_FALSE(control.status(t0 + 4s));
}

}  // namespace
}  // namespace brivanta::recording_window
