/*
 * Checks the settings that are stored the moment they are chosen, apart from the rest of the
 * window's draft. When the save succeeds, the value reaches both the file and draft.working, the
 * status text is set and callbacks run; when it fails, the draft keeps its old value and the
 * status says why. The fixture counts the callbacks and gives each test its own data folder.
 */
#include <gtest/gtest.h>
#include <fstream>

#include "settings/immediate_choices.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {
namespace {

core::Environment home_in(const std::filesystem::path& folder) {
    core::Environment environment;
    environment.home = folder.string();
    return environment;
}

class ImmediateChoices : public ::testing::Test {
protected:
    // The interface language is shared by the whole process and a test switches it to English, so
    // it is put back on both sides.
    void SetUp() override { resolve_ui_language(UiLanguage::chinese); }
    void TearDown() override { resolve_ui_language(UiLanguage::chinese); }

    // Must stay above places_, which is built from its path: members are initialised in
    // declaration order.
    testing::TempDataDir dir_;
    const SettingsPlaces places_ = settings_places(dir_.path(), home_in(dir_.path()));
    int resident_notices_ = 0;
    int redraws_ = 0;
    int theme_refreshes_ = 0;
    ChoiceEffects effects_{{}, [this] { ++resident_notices_; }, [this] { ++redraws_; },
                           [this] { ++theme_refreshes_; }};
};

TEST_F(ImmediateChoices, OnlyTheChosenValueIsStoredAndOtherEditsStayInTheWindow) {
    SettingsDraft draft{load_settings(places_), std::nullopt};
    // An unsaved edit in the window, and a change another process stored meanwhile.
    draft.working.pin_zoom_anchor = PinZoomAnchor::center;
    // Loaded apart from the draft, so draft.working still holds the old theme. A choice that wrote
    // the whole draft would undo the dark theme stored here.
    Settings elsewhere = load_settings(places_);
    elsewhere.theme = Theme::dark;
    ASSERT_TRUE(save_settings(places_, elsewhere));

    ASSERT_TRUE(apply_language_choice(draft, places_, UiLanguage::english, effects_));
    const Settings stored = load_settings(places_);
    EXPECT_EQ(stored.language, UiLanguage::english);
    EXPECT_EQ(stored.theme, Theme::dark);                     // the other process's change kept
    EXPECT_EQ(stored.pin_zoom_anchor, PinZoomAnchor::pointer); // the unsaved edit not written
    EXPECT_EQ(draft.working.pin_zoom_anchor, PinZoomAnchor::center);
    EXPECT_EQ(draft.working.language, UiLanguage::english);
    EXPECT_TRUE(ui_language_is_english());
    ASSERT_TRUE(draft.status);
    EXPECT_EQ(pick_ui_text_pair(*draft.status), "Language saved and applied.");
    EXPECT_EQ(resident_notices_, 1);
    EXPECT_EQ(redraws_, 1);

    ASSERT_TRUE(apply_theme_choice(draft, places_, Theme::light, effects_));
    EXPECT_EQ(load_settings(places_).theme, Theme::light);
    EXPECT_EQ(theme_refreshes_, 1);
    EXPECT_EQ(pick_ui_text_pair(*draft.status), "Theme saved and applied.");

    ASSERT_TRUE(store_pin_zoom_anchor_choice(draft, places_, PinZoomAnchor::top_left, effects_));
    EXPECT_EQ(load_settings(places_).pin_zoom_anchor, PinZoomAnchor::top_left);
    EXPECT_EQ(load_settings(places_).language, UiLanguage::english);
}

TEST_F(ImmediateChoices, AFailedSaveKeepsThePreviousValueAndSaysWhy) {
    // A data folder that is a file: the store cannot take its lock.
    testing::TempDataDir other;
    const auto blocked = other.path() / "not-a-folder";
    { std::ofstream(blocked) << "x"; }
    const SettingsPlaces places = settings_places(blocked, home_in(other.path()));
    // The draft is loaded from the usable places_ while the choice goes to the blocked places, so
    // the failure comes from the save and not from the load.
    SettingsDraft draft{load_settings(places_), std::nullopt};
    draft.working.theme = Theme::dark;
    EXPECT_FALSE(apply_theme_choice(draft, places, Theme::light, effects_));
    EXPECT_EQ(draft.working.theme, Theme::dark);
    ASSERT_TRUE(draft.status);
    EXPECT_TRUE(draft.status->zh.starts_with("设置保存失败："));
    // A value that was not stored must not trigger its effects.
    EXPECT_EQ(theme_refreshes_, 0);
    EXPECT_EQ(resident_notices_, 0);
}

}  // namespace
}  // namespace brivanta::settings
