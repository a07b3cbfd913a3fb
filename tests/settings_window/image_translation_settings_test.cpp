/*
 * Exercises the image translation tab: edits stay in the tab's inputs until apply writes them,
 * revert reloads them from the stored settings, and restore_defaults resets the choices but not
 * the credentials. The shared SettingsDraft carries the working settings and the status text
 * between the tab and its window. The second argument of those three actions says whether an input
 * method composition is open, in which case they must change nothing.
 */
#include <gtest/gtest.h>

#include "settings/ui_language.hpp"
#include "settings_window/image_translation_settings.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings_window {
namespace {

class ImageTranslationTab : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    settings::Settings stored() const { return settings::load_settings(places_); }
    std::string stored_text() const { return testing::read_file(dir_.path() / "settings.json"); }

    // The working settings are loaded first because the tab is constructed from them. The tab also
    // refers to this fixture through its callback, so it must not outlive the test.
    ImageTranslationSettings page() {
        draft_.working = stored();
        return ImageTranslationSettings(places_, draft_.working, [this] { ++notified_; });
    }

    testing::TempDataDir dir_;
    const settings::SettingsPlaces places_ = [this] {
        core::Environment environment;
        environment.home = dir_.path().string();
        return settings::settings_places(dir_.path(), environment);
    }();
    settings::SettingsDraft draft_;
    int notified_ = 0;
};

// Surrounding blanks are removed on saving, so "  20260001 " is stored as "20260001". The key must
// come back readable from load_settings and yet be absent from the raw file, so the test checks
// both ways of reading it.
TEST_F(ImageTranslationTab, ApplyStoresTheEngineAndTrimmedCredentialsWithTheKeyNeverInTheClear) {
    auto tab = page();
    // With default settings there is nothing to show; the details appear once an engine that needs
    // them is chosen, before anything is saved.
    EXPECT_FALSE(tab.details_shown(draft_.working));
    tab.choose_engine("baidu", draft_);
    tab.edit_app_id("  20260001 ");
    tab.edit_api_key("Sk-baidu-secret-7 ");
    EXPECT_TRUE(tab.details_shown(draft_.working));  // unapplied changes keep the details on screen
    tab.apply(draft_, false);
    EXPECT_EQ(draft_.status->en, "Image translation settings saved for the next translation.");
    const auto saved = stored();
    EXPECT_EQ(saved.image_translate_engine, "baidu");
    EXPECT_EQ(saved.baidu_app_id, "20260001");
    EXPECT_EQ(saved.baidu_api_key, "Sk-baidu-secret-7");
    EXPECT_EQ(stored_text().find("Sk-baidu-secret-7"), std::string::npos) << stored_text();
    // The input itself now holds the trimmed key. If it kept the trailing blank, changed() below
    // would still see a difference.
    EXPECT_EQ(tab.api_key(), "Sk-baidu-secret-7");
    EXPECT_FALSE(tab.changed(draft_.working));
    EXPECT_EQ(notified_, 0);  // image translation is read when it runs: the resident is not told
}

TEST_F(ImageTranslationTab, ACapitalBaiduStoresAutoAndAControlCharacterIsRefused) {
    auto tab = page();
    // Engine names are matched with their case, so the capital letter makes this an unknown name,
    // and unknown names are stored as "auto".
    tab.choose_engine("Baidu", draft_);
    tab.apply(draft_, false);
    EXPECT_EQ(stored().image_translate_engine, "auto");

    tab.choose_engine("local", draft_);
    tab.edit_app_id("2026\n0001");
    // One bad field refuses the whole apply: the valid engine choice "local" is not stored either,
    // and the file keeps "auto".
    tab.apply(draft_, false);
    EXPECT_EQ(draft_.status->en, "Translation settings not saved: Translation settings must be single-line text "
                                 "without control characters.");
    EXPECT_EQ(stored().image_translate_engine, "auto");
    EXPECT_EQ(tab.app_id(), "2026\n0001");  // the input keeps what was typed
}

// Text in an open composition is not yet part of the input, so acting on it could save or discard
// half-typed words. Comparing the file text before and after covers apply and restore_defaults
// together.
TEST_F(ImageTranslationTab, AnOpenCompositionStopsEveryActionWithTheImeMessage) {
    auto tab = page();
    tab.choose_engine("local", draft_);
    const auto before = stored_text();
    tab.apply(draft_, true);
    EXPECT_EQ(draft_.status->en, "Confirm or cancel the IME candidate first.");
    tab.revert(draft_, true);
    EXPECT_EQ(tab.engine_draft(), "local");
    tab.restore_defaults(draft_, true);
    EXPECT_EQ(stored_text(), before);
    EXPECT_EQ(notified_, 0);
}

TEST_F(ImageTranslationTab, CancelTakesTheStoredValuesBackIntoTheInputs) {
    auto tab = page();
    tab.choose_engine("baidu", draft_);
    tab.edit_app_id("111");
    tab.apply(draft_, false);
    // Taken after the apply, so the later check proves that the revert itself raised the counter.
    const auto resets = tab.resets();
    tab.choose_engine("local", draft_);
    tab.edit_app_id("222");
    tab.edit_api_key("typed");
    tab.revert(draft_, false);
    EXPECT_EQ(tab.engine_draft(), "baidu");
    EXPECT_EQ(tab.app_id(), "111");
    // No key was ever applied, so the stored value is empty and the typed one is dropped.
    EXPECT_EQ(tab.api_key(), "");
    EXPECT_GT(tab.resets(), resets);
    // The success text of the earlier apply must go as well, or it would seem to describe the
    // reverted inputs.
    EXPECT_FALSE(draft_.status);
}

TEST_F(ImageTranslationTab, RestoreDefaultsKeepsTheCredentialsAndTellsTheResident) {
    auto tab = page();
    tab.choose_engine("baidu", draft_);
    tab.edit_app_id("20260001");
    tab.edit_api_key("key-1");
    tab.apply(draft_, false);
    auto changed = stored();
    changed.translate_profile = "";
    changed.formula_profile = "";
    changed.translate_target = "fr";
    // Saved past the tab, so the tab's own copy does not know of "fr" or the empty profiles.
    // Restoring has to replace them in the file all the same.
    ASSERT_TRUE(settings::save_settings(places_, changed));

    EXPECT_EQ(tab.restores(), 0u);
    tab.restore_defaults(draft_, false);
    EXPECT_EQ(tab.restores(), 1u);  // the tab's menus and typed-language row close
    const auto saved = stored();
    EXPECT_EQ(saved.translate_profile, "index");
    EXPECT_EQ(saved.formula_profile, "deepseek");
    EXPECT_EQ(saved.translate_target, "auto");
    EXPECT_EQ(saved.image_translate_engine, "auto");
    EXPECT_EQ(saved.baidu_app_id, "20260001");
    EXPECT_EQ(saved.baidu_api_key, "key-1");
    EXPECT_EQ(tab.engine_draft(), "auto");
    EXPECT_EQ(draft_.working.translate_target, "auto");
    // Exactly one notice, and it comes from the restore: the apply above tells nobody.
    EXPECT_EQ(notified_, 1);
    EXPECT_EQ(draft_.status->en,
              "Defaults restored: Index for translation, DeepSeek for formulas, target Auto. Services and keys are kept.");
}

}  // namespace
}  // namespace brivanta::settings_window
