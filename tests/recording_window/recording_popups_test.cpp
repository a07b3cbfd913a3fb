/*
 * Checks the option popups of the recording window without painting them: width, left edge, extra
 * window room, menu rows, and what choosing a row does. Rows carry text ids, option_choice_of
 * turns an id into a typed choice, and apply_option_choice writes that choice into
 * RecordingOptions and reports whether anything changed. Labels, and the preset ids built from
 * them, depend on the interface language, which is shared by the whole process, so it has to be
 * set before rows or widths are asked for.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "recording_window/recording_option_menus.hpp"
#include "recording_window/recording_popups.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::recording_window {
namespace {

// The language set by one test outlives it. TearDown also runs after a failed assertion, so the
// next test still starts in Chinese.
class RecordingPopups : public ::testing::Test {
protected:
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }
};

// The width is the largest of three numbers: the widest label rounded up plus 48, the anchor's
// width, and 96. An anchor of 130.5 is kept as it is; the rounding applies to the text alone.
TEST_F(RecordingPopups, AListPopupIsAsWideAsItsWidestLabelItsAnchorAndNinetySix) {
    struct Case {
        settings::UiLanguage language;
        RecordingPopup popup;
        float anchor_width;
        float width;
    };
    // "Start delay" at 12 px: (578+373+553+382+373+296+640+568+266+553+530) × 12 / 1000 = 61.344,
    // rounded up to 62, + 48. "Compact MP4" likewise 81.372 → 82 + 48. The rates need less than
    // 96, the Chinese delay labels exactly 48 + 48.
    const Case cases[] = {
        {settings::UiLanguage::english, RecordingPopup::start_delay, 0, 110},
        {settings::UiLanguage::chinese, RecordingPopup::start_delay, 0, 96},
        {settings::UiLanguage::english, RecordingPopup::format, 0, 130},
        {settings::UiLanguage::english, RecordingPopup::frame_rate, 0, 96},
        {settings::UiLanguage::english, RecordingPopup::frame_rate, 130.5f, 130.5f},
        {settings::UiLanguage::english, RecordingPopup::playback_rate, 0, 96},
    };
    for (const auto& c : cases) {
        // Labels are measured in the current language, so this has to come before the width is
        // asked for.
        settings::resolve_ui_language(c.language);
        EXPECT_FLOAT_EQ(recording_popup_width(c.popup, false, WindowPhase::ready, 800, c.anchor_width), c.width)
            << static_cast<int>(c.popup);
    }
}

// The anchor is 500 wide in every case and none of these popups grows to it. The advanced panel
// depends on the bar instead: 360 in a bar of 800, but 244 in a bar of 200. Input display keeps
// its 244 even in a bar of 100, so a popup can be wider than its bar.
TEST_F(RecordingPopups, FixedAndBarWidthsFollowTheTable) {
    struct Case {
        RecordingPopup popup;
        bool experiments;
        float bar_width;
        float width;
    };
    const Case cases[] = {
        {RecordingPopup::format, true, 800, 244},
        {RecordingPopup::advanced_quality, true, 800, 360},
        {RecordingPopup::advanced_quality, true, 200, 244},
        {RecordingPopup::encoding_info, true, 300, 300},
        {RecordingPopup::markup_style, false, 800, 190},
        {RecordingPopup::input_display, false, 100, 244},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(recording_popup_width(c.popup, c.experiments, WindowPhase::ready, c.bar_width, 500), c.width)
            << static_cast<int>(c.popup);
}

TEST_F(RecordingPopups, ThePopupStandsUnderItsAnchorInsideTheBar) {
    struct Case {
        std::optional<float> anchor_left;
        float bar_width;
        float popup_width;
        float left;
    };
    // The furthest left edge that still fits is the bar's width less the popup's: 800 − 244 = 556,
    // so an anchor at 700 is moved back to 556. In a bar of 200 the same sum gives −44, and the
    // popup starts at 0.
    const Case cases[] = {
        {120, 800, 244, 120},
        {700, 800, 244, 556},  // shifted left: its right edge meets the window's
        {50, 200, 244, 0},     // a window narrower than the popup: from its start
        {std::nullopt, 800, 244, 0},  // the anchor not painted yet
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(recording_popup_left(c.anchor_left, c.bar_width, c.popup_width), c.left);
}

TEST_F(RecordingPopups, TheWindowGrowsByTheOpenPopupAndItsGap) {
    EXPECT_FLOAT_EQ(recording_popup_room(std::nullopt, true), 0);
    // The same popup needs different room with and without experiments, 98 against 312, so the
    // window has to be sized with the flag the popup is shown with.
    EXPECT_FLOAT_EQ(recording_popup_room(RecordingPopup::format, false), 98);
    EXPECT_FLOAT_EQ(recording_popup_room(RecordingPopup::format, true), 312);
    EXPECT_FLOAT_EQ(recording_popup_room(RecordingPopup::audio, false), 108);
    // The anchor of the encoding info depends on the phase as well: it hangs from the preview once
    // recording has finished, and from the preset control while the window is ready.
    EXPECT_EQ(recording_popup_frame(RecordingPopup::encoding_info, true, WindowPhase::finished).anchor, "preview-info");
    EXPECT_EQ(recording_popup_frame(RecordingPopup::encoding_info, true, WindowPhase::ready).anchor, "rec-preset");
}

TEST_F(RecordingPopups, DelayRowsAreLabelledInTheInterfaceLanguageAndTheCurrentOneChecked) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    // The argument is the delay in seconds, not a row index: 5 checks the fifth row, since there
    // is no row for four seconds.
    const auto rows = delay_menu_rows(5);
    std::vector<std::string> labels, ids;
    for (const auto& row : rows) labels.push_back(row.label), ids.push_back(row.id);
    EXPECT_EQ(labels, (std::vector<std::string>{"No delay", "1s", "2s", "3s", "5s", "10s"}));
    EXPECT_EQ(ids, (std::vector<std::string>{"delay-0", "delay-1", "delay-2", "delay-3", "delay-5", "delay-10"}));
    // Comparing every row also proves that no second row is checked.
    for (const auto& row : rows) EXPECT_EQ(row.checked, row.id == "delay-5") << row.id;
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_EQ(delay_menu_rows(0).front().label, "不延迟");
    EXPECT_EQ(delay_menu_rows(0).back().label, "10 秒");
}

// The id contains the translated label, so it can be read back only in the language it was made
// in. An id kept across a language change no longer names a choice.
TEST_F(RecordingPopups, APresetRowIsNamedByItsLabelInTheCurrentLanguage) {
    settings::resolve_ui_language(settings::UiLanguage::english);
    EXPECT_EQ(preset_menu_rows(Preset::gif)[1].id, "preset-Compact MP4");
    const auto english = option_choice_of("preset-HQ MP4");
    ASSERT_TRUE(english);
    EXPECT_EQ(std::get<PresetChoice>(*english).preset, Preset::high_quality_mp4);
    EXPECT_FALSE(option_choice_of("preset-高清 MP4"));
    settings::resolve_ui_language(settings::UiLanguage::chinese);
    EXPECT_TRUE(option_choice_of("preset-高清 MP4"));
}

TEST_F(RecordingPopups, RowIdsNameTheirChoicesAndNothingElse) {
    // For delays and frame rates the number in the id is the value itself. For the encoder policy
    // and the key position it stands for an enumerator, such as 3 for software_only.
    EXPECT_EQ(std::get<DelayChoice>(*option_choice_of("delay-10")).seconds, 10u);
    EXPECT_EQ(std::get<FrameRateChoice>(*option_choice_of("fps-16")).fps, 16u);
    EXPECT_EQ(std::get<EncoderPolicyChoice>(*option_choice_of("encoder-policy-3")).policy,
              recording::EncoderPolicy::software_only);
    EXPECT_EQ(std::get<KeyPositionChoice>(*option_choice_of("input-key-pos-4")).position, KeyPosition::bottom_right);
    // An id is refused when its number is not offered (delay-4, fps-25), is one past the last
    // accepted (encoder-policy-4, input-key-pos-5), is missing, or is followed by other text. No
    // nearest value is chosen.
    for (const char* id : {"delay-4", "delay-", "delay-3x", "fps-25", "encoder-policy-4", "input-key-pos-5", "rec-fps", "input-"})
        EXPECT_FALSE(option_choice_of(id)) << id;
}

TEST_F(RecordingPopups, InputDisplayChoicesNeedingKeystrokesChangeNothingWithoutThem) {
    struct Case {
        const char* id;
        bool show_keys;
        bool changed;
    };
    // The filter and the key position depend on show_keys, while the mouse, cursor and keys rows
    // work without it. Position 2 is the default, so choosing it again reports no change.
    const Case cases[] = {
        {"input-filter", false, false}, {"input-key-pos-0", false, false}, {"input-filter", true, true},
        {"input-key-pos-0", true, true}, {"input-key-pos-2", true, false},  // already there
        {"input-mouse", false, true},    {"input-cursor", false, true},     {"input-keys", false, true},
    };
    for (const auto& c : cases) {
        RecordingOptions options;
        options.show_keys = c.show_keys;
        // The reported result is checked against a real comparison of the options before and
        // after, so the two cannot drift apart.
        const RecordingOptions before = options;
        const auto choice = option_choice_of(c.id);
        ASSERT_TRUE(choice) << c.id;
        EXPECT_EQ(apply_option_choice(options, *choice), c.changed) << c.id << " keys " << c.show_keys;
        EXPECT_EQ(options != before, c.changed) << c.id;
        EXPECT_FALSE(option_choice_closes_popup(*choice)) << c.id;
    }
    RecordingOptions hidden;
    // With keystrokes off the filter row is disabled rather than dropped, and the list still has
    // four rows.
    const auto rows = input_display_check_rows(hidden);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2].id, "input-filter");
    EXPECT_FALSE(rows[2].enabled);
    EXPECT_TRUE(rows[3].enabled);
}

// The candidate number alone does not decide the check mark: 3 is checked for an MP4 but not for a
// GIF, and the current-settings value counts as no candidate.
TEST_F(RecordingPopups, TheQualityCandidatesRowIsCheckedOnlyForAChosenCandidateOfAnMp4) {
    EXPECT_TRUE(quality_candidates_menu_row(Preset::compact_mp4, 3).checked);
    EXPECT_FALSE(quality_candidates_menu_row(Preset::gif, 3).checked);
    EXPECT_FALSE(quality_candidates_menu_row(Preset::compact_mp4, kCurrentSettingsCandidate).checked);
    EXPECT_TRUE(quality_candidates_menu_row(Preset::compact_mp4, 3).submenu);
}

}  // namespace
}  // namespace brivanta::recording_window
