#include <gtest/gtest.h>

#include "recording_window/recording_audio_popup.hpp"
#include "recording_window/recording_control.hpp"
#include "settings/ui_language.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::recording_window {
namespace {

class RecordingAudioPopup : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }
};

TEST_F(RecordingAudioPopup, WithGifBothSourcesAreDisabledAndTheNoteSaysWhy) {
    RecordingOptions gif;
    gif.preset = Preset::gif;
    gif.microphone = true;
    const auto popup = audio_popup(gif, true, false);
    ASSERT_EQ(popup.checks.size(), 2u);
    EXPECT_EQ(popup.checks[0].id, "audio-mic");
    EXPECT_TRUE(popup.checks[0].checked);
    for (const auto& row : popup.checks) EXPECT_FALSE(row.enabled) << row.id;
    EXPECT_EQ(popup.closing_note, "GIF doesn't support audio.");
    // And the window leaves the sources as they are.
    testing::TempDataDir dir;
    RecordingControl control({{0, 0, 64, 48}, dir.path(), {}, {}});
    control.choose_option(PresetChoice{Preset::gif});
    control.toggle_microphone();
    control.toggle_system_audio();
    EXPECT_FALSE(control.options().microphone);
    EXPECT_FALSE(control.options().system_audio);
}

TEST_F(RecordingAudioPopup, EachGainButtonIsEnabledByItsLevelAndMuteBecomesRestoreAtZero) {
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
    const auto popup = audio_popup(both, true, false);
    ASSERT_EQ(popup.gains.size(), 2u);
    EXPECT_EQ(popup.gains[0].source, MixSource::system);
    for (const auto& button : popup.gains[0].buttons) EXPECT_FALSE(button.enabled) << button.id;  // not editable
    EXPECT_EQ(popup.mix_note, "Original tracks stay unchanged");
    EXPECT_EQ(popup.closing_note, "Device choices apply to the next recording; audio uses AAC.");
    EXPECT_EQ(audio_popup(RecordingOptions{}, true, true).mix_note, "Choose an audio source to set its mix");
    const auto plain = audio_popup(both, false, true);
    EXPECT_FALSE(plain.mix_block);
    EXPECT_TRUE(plain.gains.empty());
    EXPECT_EQ(plain.closing_note, "Uses the system default output and input devices; audio is encoded as AAC.");
}

TEST_F(RecordingAudioPopup, TheSystemLevelStepsDownToZeroAndRestoreBringsItBack) {
    RecordingMix mix;
    std::vector<std::uint32_t> levels;
    for (int i = 0; i < 4; ++i) levels.push_back((mix = step_mix_level(mix, MixSource::system, MixStep::down)).system);
    levels.push_back((mix = step_mix_level(mix, MixSource::system, MixStep::down)).system);
    EXPECT_EQ(levels, (std::vector<std::uint32_t>{75, 50, 25, 0, 0}));
    EXPECT_EQ(step_mix_level(mix, MixSource::system, MixStep::mute_toggle).system, 100u);
}

}  // namespace
}  // namespace brivanta::recording_window
