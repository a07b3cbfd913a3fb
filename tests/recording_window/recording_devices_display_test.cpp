// The sound popup's device choice and input check against the test's sound server: a second null
// sink plays a 440 Hz tone while the default one plays 880 Hz. The output row lists the second
// sink, choosing it makes the check show its level, and the take records its tone.
#include <gtest/gtest.h>

#include "recording_window/recording_window.hpp"
#include "recording_window/recording_window_driver.hpp"
#include "settings/ui_language.hpp"
#include "support/command_output.hpp"
#include "support/file_text.hpp"
#include "support/language_scope.hpp"
#include "support/media_probe.hpp"
#include "support/sink_listener.hpp"
#include "support/temp_data_dir.hpp"
#include "ui/xdotool.hpp"

namespace brivanta::recording_window {
namespace {

using testing::run_output;
using ui::testing::xdotool;

class RecordingDevicesDisplayTest : public RecordingWindowDriver {
protected:
    void SetUp() override {
        RecordingWindowDriver::SetUp();
        second_ = run_output(
            "pactl load-module module-null-sink sink_name=lumetra_second sink_properties=device.description=Second");
        (void)run_output("pactl load-module module-sine frequency=440 sink=lumetra_second");
        (void)run_output("pactl load-module module-sine frequency=880 sink=lumetra_null");
    }
    void TearDown() override {
        RecordingWindowDriver::TearDown();
        (void)run_output("pactl unload-module " + second_);
    }

    void open(const std::string& options) {
        testing::write_file(dir_.path() / "recording.json", options);
        RecordingWindowStart start{region_, dir_.path(), {}, {}};
        start.experimental_media = true;
        open_window(std::move(start));
    }

    testing::LanguageScope english_{settings::UiLanguage::english};
    std::string second_;
    testing::TempDataDir dir_;
    core::DesktopRect region_{120, 100, 320, 200};
};

TEST_F(RecordingDevicesDisplayTest, TheChosenOutputIsCheckedAndRecorded) {
    // Both sinks serve a new stream at once.
    const testing::SinkListener default_sink;
    const testing::SinkListener second_sink("lumetra_second");
    ASSERT_TRUE(default_sink.ready());
    ASSERT_TRUE(second_sink.ready());
    open(R"({"system_audio":true})");
    const auto bar = probe().bounds;
    click("rec-audio");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.output_devices.size() == 2; }, 8000));
    auto p = probe();
    EXPECT_EQ(p.popup, RecordingPopup::audio);
    ASSERT_EQ(p.output_devices[1].id, "lumetra_second");
    EXPECT_EQ(p.output_devices[1].name, "Second");

    // With the pointer, as the user picks it: the output row under the two sound sources, then
    // the second device row under the menu's 22-pixel header (the bar's 36 pixels, the 4-pixel
    // gap and the popup's 7-pixel padding above them).
    ASSERT_TRUE(wait_for([&](const auto& q) { return q.bounds.height > bar.height; }, 3000));
    spin(300);
    const int top = bar.y + 36 + 4 + 7;
    xdotool({"mousemove", std::to_string(bar.x + 40), std::to_string(top + 2 * 28 + 14), "click", "1"});
    ASSERT_TRUE(wait_for([](const auto& q) { return q.popup == RecordingPopup::output_devices; }, 3000));
    spin(300);
    xdotool({"mousemove", std::to_string(bar.x + 40), std::to_string(top + 22 + 2 * 28 + 14), "click", "1"});
    ASSERT_TRUE(wait_for([](const auto& q) { return q.popup == RecordingPopup::audio; }, 3000));
    p = probe();
    EXPECT_EQ(p.popup, RecordingPopup::audio);
    EXPECT_EQ(p.options.system_output, "lumetra_second");
    EXPECT_EQ(load_recording_options(dir_.path()).system_output, "lumetra_second");

    // The check opens the chosen sink's monitor: its level is the 440 Hz tone at half scale.
    click("rec-check-audio-input");
    ASSERT_TRUE(wait_for([](const auto& q) {
        return q.input_check && q.input_check->sources.size() == 1 && q.input_check->sources[0].level &&
               q.input_check->sources[0].level->peak_left > 0.4f;
    }));
    const auto system = probe().input_check->sources[0];
    ASSERT_TRUE(system.device);
    EXPECT_EQ(system.device->id, "lumetra_second");
    EXPECT_EQ(system.state, recording::AudioSourceState::running);
    EXPECT_NEAR(system.level->peak_left, 0.5, 0.02);

    // Record waits for the check to let the device go, then starts.
    click("rec-record");
    p = probe();
    EXPECT_TRUE(p.input_check_stopping);
    EXPECT_EQ(p.status, "Stopping input check before recording; press Record again to cancel");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.phase == WindowPhase::recording && q.frames > 60; }));
    EXPECT_FALSE(probe().input_check);
    click("rec-record");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.take.has_value(); }));
    const auto audio = testing::decode_mono_audio(*probe().take, 8000);
    ASSERT_GT(audio.size(), 8000u);
    // The last second: the second sink's tone, not the default's.
    EXPECT_NEAR(testing::dominant_frequency({audio.end() - 8000, audio.end()}, 8000, 100, 2000), 440, 2);
}

TEST_F(RecordingDevicesDisplayTest, ASecondRecordPressCancelsTheStartWaitingOnTheCheck) {
    open(R"({"microphone":true})");
    click("rec-audio");
    click("rec-check-audio-input");
    ASSERT_TRUE(wait_for([](const auto& q) { return q.input_check && !q.input_check->sources.empty(); }, 8000));
    // Record during the check stops it and waits for its devices; a second press before the
    // window's next turn cancels that start, so the check ends and nothing is recorded. (Stopping
    // the check by its own button first would race its thread: once it has ended, Record starts
    // at once.)
    click("rec-record");
    EXPECT_TRUE(probe().input_check_stopping);
    click("rec-record");
    EXPECT_EQ(probe().status, "Recording start canceled");
    ASSERT_TRUE(wait_for([](const auto& q) { return !q.input_check_stopping; }, 8000));
    spin(300);
    auto p = probe();
    EXPECT_EQ(p.phase, WindowPhase::ready);
    ASSERT_TRUE(p.input_check);
    EXPECT_TRUE(p.input_check->ended);
    EXPECT_EQ(p.input_check->sources[0].kind, recording::AudioSourceKind::microphone);
}

}  // namespace
}  // namespace brivanta::recording_window
