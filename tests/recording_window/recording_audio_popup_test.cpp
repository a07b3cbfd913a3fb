/*
 * Checks what the sound popup would show, without drawing it: options, mix levels and input-check
 * snapshots go in, and the returned rows, buttons, notes and source blocks are compared. The
 * expected strings are literal, so the fixture fixes the UI language. State is passed in as
 * arguments and built by hand, apart from one pair of device lists that comes through the loader
 * thread. The first test also drives a control window, to show that sources disabled in the popup
 * cannot be flipped there either.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "recording_window/loaded_device_lists.hpp"
#include "recording_window/recording_audio_popup.hpp"
#include "recording_window/recording_control.hpp"
#include "settings/ui_language.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording_window {
namespace {

// The UI language outlives a single test, so each one switches to English and puts Chinese back
// for whatever runs next.
class RecordingAudioPopup : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }
};

TEST_F(RecordingAudioPopup, WithGifBothSourcesAreDisabledAndTheNoteSaysWhy) {
    RecordingOptions gif;
    gif.preset = Preset::gif;
    // The microphone stays ticked in the options, because the row must go on showing the stored
    // choice while it refuses to change it.
    gif.microphone = true;
    const auto popup = audio_popup(gif, true, false);
    ASSERT_EQ(popup.checks.size(), 2u);
    EXPECT_EQ(popup.checks[0].id, "audio-mic");
    EXPECT_TRUE(popup.checks[0].checked);
    for (const auto& row : popup.checks) EXPECT_FALSE(row.enabled) << row.id;
    EXPECT_EQ(popup.closing_note, "GIF doesn't support audio.");
    // And the window leaves the sources as they are.
    testing::TempDataDir dir;
    // The session starter can stay empty because nothing is recorded here.
    RecordingControl control({{0, 0, 64, 48}, dir.path(), {}, {}});
    // The preset has to be GIF before the toggles. Both sources start unticked, so a toggle that
    // got through would show up as true.
    control.choose_option(PresetChoice{Preset::gif});
    control.toggle_microphone();
    control.toggle_system_audio();
    EXPECT_FALSE(control.options().microphone);
    EXPECT_FALSE(control.options().system_audio);
}

TEST_F(RecordingAudioPopup, EachGainButtonIsEnabledByItsLevelAndMuteBecomesRestoreAtZero) {
    // One stored microphone level with what its row must show: whether down and up can be pressed,
    // the label of the third button, and the level after capping at 400.
    struct Case {
        std::uint32_t microphone;
        bool down, up;
        const char* mute;
        std::uint32_t shown;
    };
    const Case cases[] = {
        {400, true, false, "Mute", 400},
        {999, true, false, "Mute", 400},  // a stored level beyond the cap shows the cap
        {0, false, true, "Restore", 0},
        {200, true, true, "Mute", 200},
    };
    for (const auto& c : cases) {
        RecordingOptions options;
        options.microphone = true;
        options.initial_mix.microphone = c.microphone;
        const auto popup = audio_popup(options, true, true);
        ASSERT_EQ(popup.gains.size(), 1u);
        const auto& row = popup.gains[0];
        EXPECT_EQ(row.source, MixSource::microphone);
        EXPECT_EQ(row.level, c.shown);
        // The buttons have a fixed order: 0 is down, 1 is up, 2 is mute. At 400 only down is left,
        // at 0 only up, and 200 allows both.
        EXPECT_EQ(row.buttons[0].enabled, c.down) << c.microphone;
        EXPECT_EQ(row.buttons[1].enabled, c.up) << c.microphone;
        EXPECT_EQ(row.buttons[2].label, c.mute) << c.microphone;
        EXPECT_EQ(row.buttons[2].id, "rec-gain-mic-mute");
    }
}

TEST_F(RecordingAudioPopup, TheMixBlockListsTheTickedSourcesSystemFirstOnlyWithExperiments) {
    RecordingOptions both;
    both.microphone = true;
    both.system_audio = true;
    // The second argument switches the experimental mix block on, the third says whether its
    // levels may be edited.
    const auto popup = audio_popup(both, true, false);
    ASSERT_EQ(popup.gains.size(), 2u);
    EXPECT_EQ(popup.gains[0].source, MixSource::system);
    for (const auto& button : popup.gains[0].buttons) EXPECT_FALSE(button.enabled) << button.id;  // not editable
    EXPECT_EQ(popup.mix_note, "Original tracks stay unchanged");
    EXPECT_EQ(popup.closing_note, "Device choices apply to the next recording; audio uses AAC.");
    // With no source ticked, the note asks for one instead of describing the tracks.
    EXPECT_EQ(audio_popup(RecordingOptions{}, true, true).mix_note, "Choose an audio source to set its mix");
    // Here the levels could be edited, but without experiments that makes no difference: there is
    // no block, there are no rows, and the closing note speaks of the default devices.
    const auto plain = audio_popup(both, false, true);
    EXPECT_FALSE(plain.mix_block);
    EXPECT_TRUE(plain.gains.empty());
    EXPECT_EQ(plain.closing_note, "Uses the system default output and input devices; audio is encoded as AAC.");
}

TEST_F(RecordingAudioPopup, TheSystemLevelStepsDownToZeroAndRestoreBringsItBack) {
    RecordingMix mix;
    std::vector<std::uint32_t> levels;
    // The system level starts at 100 and each step takes 25 off, giving 75, 50, 25 and 0.
    for (int i = 0; i < 4; ++i) levels.push_back((mix = step_mix_level(mix, MixSource::system, MixStep::down)).system);
    // A fifth step at zero has to stay at zero; the level is unsigned, so going below would wrap
    // to a huge value.
    levels.push_back((mix = step_mix_level(mix, MixSource::system, MixStep::down)).system);
    EXPECT_EQ(levels, (std::vector<std::uint32_t>{75, 50, 25, 0, 0}));
    // Restore goes back to 100, not to 25, the last level before zero.
    EXPECT_EQ(step_mix_level(mix, MixSource::system, MixStep::mute_toggle).system, 100u);
}

using recording::AudioSourceKind;
using recording::AudioSourceState;
using recording::AudioSourceStatus;

// Leaves device, fallback and level unset, so a test fills in only what its block should mention.
AudioSourceStatus source(AudioSourceKind kind, AudioSourceState state) {
    AudioSourceStatus status;
    status.kind = kind;
    status.state = state;
    return status;
}

// The peaks are chosen for round readings: 20 × log10(0.5) is about -6.0 dBFS and 20 × log10(0.25)
// about -12.0. At an age of 20 ms the level still counts as being received while the check runs.
recording::AudioLevelObservation half_scale() {
    recording::AudioLevelObservation level;
    level.age = std::chrono::milliseconds(20);
    level.peak_left = 0.5f;
    level.peak_right = 0.25f;
    level.rms_left = 0.25f;
    level.rms_right = 0.125f;
    level.frames = 480;
    return level;
}

TEST_F(RecordingAudioPopup, TheCheckButtonAndStatusFollowTheChecksState) {
    const RecordingInputCheck none;
    // The facts point to the check instead of owning it, so `none` has to outlive them. Without a
    // snapshot the button offers to start a check, and only while the window is idle.
    InputCheckFacts facts{&none, std::nullopt, true};
    EXPECT_EQ(input_check_button(facts).label, "Check audio input");
    EXPECT_TRUE(input_check_button(facts).enabled);
    const RecordingDeviceLists lists;
    EXPECT_EQ(input_check_area(facts, {}, lists).notes,
              (std::vector<std::string>{"Check starts capture of selected sources; no playback or saving."}));
    facts.idle = false;
    EXPECT_FALSE(input_check_button(facts).enabled);

    // A new snapshot counts as starting and not yet ended, which is enough to turn the button into
    // a stop.
    facts.snapshot = recording::AudioInputCheckSnapshot{};
    EXPECT_EQ(input_check_button(facts).label, "Stop input check");
    EXPECT_EQ(input_check_area(facts, {}, lists).notes,
              (std::vector<std::string>{"Starting input check; waiting for devices…"}));

    facts.snapshot->starting = false;
    facts.snapshot->failure = core::BilingualText{"无法连接", "Cannot connect to the sound server"};
    // The ended flag picks the clear label and the note about last observations. The failure text
    // has its own field and does not join the notes.
    facts.snapshot->ended = true;
    EXPECT_EQ(input_check_button(facts).label, "Clear check results");
    const auto failed = input_check_area(facts, {}, lists);
    EXPECT_EQ(failed.notes, (std::vector<std::string>{"Check ended; last observations below"}));
    EXPECT_EQ(failed.failure, "Cannot connect to the sound server");
}

TEST_F(RecordingAudioPopup, EachSourceBlockSaysItsStateDeviceFallbackAndLevel) {
    const RecordingInputCheck none;
    RecordingOptions options;
    // The system level is 0 and the microphone level 300. A muted source must still show its raw
    // input, because the gain applies to the mix alone.
    options.initial_mix = {0, 300};
    RecordingDeviceLists lists;
    // Both microphones are named USB, so the name cannot tell them apart. With the lists loaded,
    // the device line can add the end of the id, here the eight characters "C-stereo".
    ASSERT_TRUE(load_device_lists(lists, recording::AudioDeviceList{},
                                  recording::AudioDeviceList{{"mic-aaaa-1B-stereo", "USB", recording::AudioDirection::input, false},
                                                             {"mic-aaaa-1C-stereo", "USB", recording::AudioDirection::input, true}}));

    recording::AudioInputCheckSnapshot snapshot;
    snapshot.starting = false;
    auto microphone = source(AudioSourceKind::microphone, AudioSourceState::running);
    microphone.device = recording::AudioDevice{"mic-aaaa-1C-stereo", "USB", recording::AudioDirection::input, true};
    // The fallback holds the reason why the chosen device could not be used, while the device
    // field names the one that is used instead.
    microphone.fallback = recording::EndpointError{recording::EndpointError::Kind::not_found};
    microphone.level = half_scale();
    auto system = source(AudioSourceKind::system, AudioSourceState::running);
    system.level = half_scale();
    // The blocks come out in the order of this list, and a kind may appear more than once. The
    // last three have no level, so each must explain its silence in words that fit its state.
    snapshot.sources = {system, microphone, source(AudioSourceKind::microphone, AudioSourceState::waiting),
                        source(AudioSourceKind::system, AudioSourceState::running),
                        source(AudioSourceKind::microphone, AudioSourceState::capture_error)};
    const auto area = input_check_area({&none, snapshot, true}, options, lists);
    ASSERT_EQ(area.sources.size(), 5u);
    EXPECT_EQ(area.sources[0].lines, (std::vector<std::string>{"System audio · Running"}));
    EXPECT_EQ(area.sources[0].gain_line, "Mix muted; raw input shown below");
    EXPECT_EQ(area.sources[1].lines,
              (std::vector<std::string>{"Microphone · Running", "Device: [C-stereo] USB (current default)",
                                        "Using default device: The endpoint no longer exists"}));
    EXPECT_EQ(area.sources[1].gain_line, "Raw input · Mix gain 300%");
    ASSERT_TRUE(area.sources[1].level);
    EXPECT_EQ(area.sources[1].level->status.en, "Receiving input");
    EXPECT_EQ(area.sources[1].level->peak_line.en, "Peak L -6.0 / R -12.0 dBFS");
    EXPECT_EQ(area.sources[2].waiting, "Waiting for source; no input data yet");
    EXPECT_EQ(area.sources[3].waiting, "No input packets received");
    EXPECT_EQ(area.sources[4].lines[0], "Microphone · Device error");
    EXPECT_EQ(area.sources[4].waiting, "No input data observed");

    // Once the check has ended the levels are the last ones seen.
    snapshot.ended = true;
    // Only the ended flag differs from the first call. The level is the same and just as recent,
    // so the flag alone changes the wording.
    const auto ended = input_check_area({&none, snapshot, true}, options, lists);
    EXPECT_EQ(ended.sources[1].lines[0], "Microphone · Last: Running");
    EXPECT_EQ(ended.sources[1].level->status.en, "Last input level");
}

}  // namespace
}  // namespace brivanta::recording_window
