// The sound devices and the input check as the control window drives them: the lists load when
// the sound popup opens, a device choice is saved only when it changes, and the check starts,
// stops and is cleared by one button.
#include <gtest/gtest.h>

#include <thread>

#include "recording_window/recording_control.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/language_scope.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording_window {
namespace {

using namespace std::chrono_literals;

// A control window over a temporary folder that records what it asks of the outside: `loads`
// counts the device enumerations and `requested` keeps the last recording request. The callbacks
// capture `this`, so a Window must stay where it was built. `control` is the last member and is
// destroyed first, while the folder and the counters its callbacks use still exist.
struct Window {
    testing::LanguageScope english{settings::UiLanguage::english};
    testing::TempDataDir dir;
    int loads = 0;
    std::optional<recording::RecordingRequest> requested;
    std::optional<RecordingControl> control;

    explicit Window(const std::string& options, bool experiments = true, InputCheckStarter checks = {}) {
        // The options have to be on disk before the control is built, so that it starts from them.
        testing::write_file(dir.path() / "recording.json", options);
        RecordingControlSetup setup{{0, 0, 64, 48}, dir.path(),
                                    [this](recording::RecordingRequest request)
                                        -> core::Result<std::unique_ptr<recording::RecordingSession>> {
                                        requested = std::move(request);
                                        // The request is kept before the refusal, so a test can
                                        // inspect it although no session ever exists.
                                        return core::Error::unavailable({"测试", "no engine in this test"});
                                    },
                                    {}, experiments};
        // Hands back two lists that are present but empty. A finished load can then be told from
        // no load by lists() having a value, whatever devices the machine has.
        setup.list_devices = [this] {
            ++loads;
            return DeviceListPair{recording::AudioDeviceList{}, recording::AudioDeviceList{}};
        };
        // Often this is an empty function. The control still gets an input check then, as the
        // tests that pass no starter show.
        setup.start_input_check = std::move(checks);
        control.emplace(std::move(setup));
    }

    std::string stored() const { return testing::read_file(dir.path() / "recording.json"); }
    // Gives an empty string when no status is up, so a comparison fails cleanly instead of reading
    // a missing line.
    std::string status() const {
        const auto line = control->status(ControlClock::now());
        return line ? line->text.en : std::string();
    }
    // Ticks until `done` holds (at most ten seconds).
    template <class Done>
    bool tick_until(Done done) {
        // The condition is tested before each tick, so one that already holds costs no tick, and
        // again after the loop, so the last tick counts too. Ticking is needed because the control
        // takes in the work of other threads there.
        for (int i = 0; i < 1000 && !done(); ++i) {
            control->tick(ControlClock::now());
            std::this_thread::sleep_for(10ms);
        }
        return done();
    }
};

TEST(RecordingControlDevices, TheListsLoadWhenASoundPopupOpensWithExperimentsAndAnMp4Preset) {
    // `loads` is the number of enumerations expected once `popup` has been opened with these
    // options.
    struct Case {
        const char* options;
        bool experiments;
        RecordingPopup popup;
        int loads;
    };
    // The first three rows meet every condition. Each of the last three breaks one: a popup that
    // is not about sound, experiments switched off, a GIF preset.
    const Case cases[] = {
        {"{}", true, RecordingPopup::audio, 1},
        {"{}", true, RecordingPopup::output_devices, 1},
        {"{}", true, RecordingPopup::input_devices, 1},
        {"{}", true, RecordingPopup::frame_rate, 0},
        {"{}", false, RecordingPopup::audio, 0},
        {R"({"preset":"gif"})", true, RecordingPopup::audio, 0},
    };
    for (const auto& c : cases) {
        Window w(c.options, c.experiments);
        w.control->toggle_popup(c.popup);
        // Returns at once when no load was started. The result can be ignored, because an
        // unfinished load fails the checks that follow.
        w.tick_until([&] { return !w.control->device_lists().loading(); });
        EXPECT_EQ(w.loads, c.loads) << c.options << " " << static_cast<int>(c.popup);
        EXPECT_EQ(w.control->device_lists().lists().has_value(), c.loads > 0);
        // Closing it again loads nothing more.
        w.control->toggle_popup(c.popup);
        EXPECT_FALSE(w.control->popup());
        w.tick_until([&] { return !w.control->device_lists().loading(); });
        EXPECT_EQ(w.loads, c.loads);
    }
}

TEST(RecordingControlDevices, OnlyAChangedChoiceStopsTheCheckAndIsSaved) {
    Window w(R"({"system_audio":true})");
    const std::string before = w.stored();
    // The check has to be there first, or the choices below would have nothing to stop.
    w.control->toggle_input_check();
    ASSERT_TRUE(w.control->input_check().present()) << w.status();
    w.control->open_popup(RecordingPopup::output_devices);
    // No device means the default, which is also what the stored options hold, so nothing changes.
    // The check goes on and the file keeps its text, yet the device menu still gives way to the
    // sound popup.
    w.control->choose_device(DeviceDirection::system_output, std::nullopt);
    EXPECT_FALSE(w.control->input_check().stopping());
    EXPECT_EQ(w.stored(), before);
    EXPECT_EQ(w.control->popup(), RecordingPopup::audio);

    w.control->open_popup(RecordingPopup::output_devices);
    w.control->choose_device(DeviceDirection::system_output, "lumetra_second");
    EXPECT_TRUE(w.control->input_check().stopping());
    EXPECT_EQ(w.control->options().system_output, "lumetra_second");
    // Read back from disk, since the options in memory alone would not prove that the choice was
    // saved.
    EXPECT_EQ(load_recording_options(w.dir.path()).system_output, "lumetra_second");
    EXPECT_EQ(w.control->popup(), RecordingPopup::audio);
    // The choice is accepted even though the microphone menu is not the open popup.
    w.control->choose_device(DeviceDirection::microphone, "mic");
    EXPECT_EQ(w.control->options().microphone_input, "mic");

    // A stored GIF preset has no sound to choose devices for.
    Window gif(R"({"preset":"gif"})");
    gif.control->choose_device(DeviceDirection::microphone, "mic");
    EXPECT_FALSE(gif.control->options().microphone_input);
}

TEST(RecordingControlDevices, TheCheckNeedsATickedSourceAndSaysWhyItCannotStart) {
    Window none("{}");
    none.control->toggle_input_check();
    EXPECT_FALSE(none.control->input_check().present());
    EXPECT_EQ(none.status(), "Select system audio or microphone first");

    std::vector<recording::AudioSourceKind> asked;
    recording::EndpointSelection asked_output, asked_microphone;
    // The starter keeps its arguments and then refuses, so one press shows both what is asked for
    // and how a refusal is reported. It fills the variables above by reference, which is why they
    // are declared before the window.
    Window failing(R"({"system_audio":true,"microphone":true,"system_output":"sink-b","microphone_input":"mic-c"})", true,
                   [&](std::vector<recording::AudioSourceKind> sources, recording::EndpointSelection output,
                       recording::EndpointSelection microphone) -> core::Result<std::unique_ptr<recording::AudioInputCheck>> {
                       asked = std::move(sources);
                       asked_output = std::move(output);
                       asked_microphone = std::move(microphone);
                       return core::Error::unavailable({"线程", "no thread"});
                   });
    failing.control->toggle_input_check();
    EXPECT_EQ(asked, (std::vector{recording::AudioSourceKind::system, recording::AudioSourceKind::microphone}));
    EXPECT_EQ(asked_output, "sink-b");
    EXPECT_EQ(asked_microphone, "mic-c");
    EXPECT_FALSE(failing.control->input_check().present());
    EXPECT_EQ(failing.status(), "Cannot check audio input: no thread");
    EXPECT_EQ(failing.control->status(ControlClock::now())->kind, StatusKind::lasting);
}

TEST(RecordingControlDevices, FlippingASourceOrClosingStopsARunningCheck) {
    for (const bool flip_microphone : {true, false}) {
        Window w(R"({"system_audio":true,"microphone":true})");
        w.control->toggle_input_check();
        ASSERT_TRUE(w.control->input_check().present());
        // The first round flips a source, the second asks to close. Closing is allowed at once, as
        // there is no recording to finish, but it has to stop the check as well.
        if (flip_microphone)
            w.control->toggle_microphone();
        else
            EXPECT_TRUE(w.control->request_close());
        EXPECT_TRUE(w.control->input_check().stopping()) << flip_microphone;
    }
}

TEST(RecordingControlDevices, AStoppedCheckKeepsItsResultsUntilCleared) {
    Window w(R"({"microphone":true})");
    w.control->toggle_input_check();
    ASSERT_TRUE(w.control->input_check().present());
    w.control->toggle_input_check();
    EXPECT_TRUE(w.control->input_check().stopping());
    // While it stops, the button does nothing.
    w.control->toggle_input_check();
    EXPECT_TRUE(w.control->input_check().present());
    // The stop completes over later ticks. Until then the check is present but not finished, and a
    // press must neither clear it nor start another.
    ASSERT_TRUE(w.tick_until([&] { return !w.control->input_check().stopping(); }));
    EXPECT_TRUE(w.control->input_check().finished());
    // The last snapshot survives the stop, so its results can still be shown until the next press
    // clears them.
    ASSERT_TRUE(w.control->input_check().snapshot());
    w.control->toggle_input_check();
    EXPECT_FALSE(w.control->input_check().present());
}

TEST(RecordingControlDevices, TheChosenDevicesReachTheRecordingOnlyWithExperiments) {
    // System audio is not ticked here, yet its chosen device is expected in the request along with
    // the microphone's.
    const std::string options = R"({"microphone":true,"system_output":"sink-b","microphone_input":"mic-c"})";
    Window on(options);
    on.control->press_record(ControlClock::now());
    // No delay is stored, so the start callback has already run inside press_record and no tick is
    // needed.
    ASSERT_TRUE(on.requested);
    EXPECT_EQ(on.requested->system_output, "sink-b");
    EXPECT_EQ(on.requested->microphone_input, "mic-c");
    // The stored choices are the same, but with experiments off the request must leave both
    // devices empty.
    Window off(options, false);
    off.control->press_record(ControlClock::now());
    ASSERT_TRUE(off.requested);
    EXPECT_FALSE(off.requested->system_output);
    EXPECT_FALSE(off.requested->microphone_input);
}

}  // namespace
}  // namespace brivanta::recording_window
