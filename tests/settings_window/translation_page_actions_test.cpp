/*
 * Checks the logic of the translation settings page by calling it directly: keyboard movement in
 * the target language menu, choosing a service for a feature or switching it off, saving a typed
 * target language, and the hint text of a feature row. The menu and hint tests work on values in
 * memory. The two saving tests change a settings draft and then load the settings again from a
 * temporary data directory, so the stored result is compared as well as the draft's status. In
 * those two, the rows of a case table build on each other, because each row starts from what the
 * previous one stored.
 */
#include <gtest/gtest.h>

#include "settings/ui_language.hpp"
#include "settings_window/translation_page_actions.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings_window {
namespace {

// The saving functions take the draft, the places and the effects together, so the fixture holds
// one of each. GoogleTest builds a new fixture for each test, so every test starts with its own
// directory and with notified_ at 0.
class TranslationPage : public ::testing::Test {
protected:
    void SetUp() override {
        settings::resolve_ui_language(settings::UiLanguage::english);
        draft_.working = settings::load_settings(places_);
        effects_.notify_resident = [this] { ++notified_; };
    }
    // The language is set through a free function and is not held by the fixture, so it is set to
    // Chinese again for whatever runs next in the same process.
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    // Loads from places_ again and ignores draft_, so a change that reached only the draft does
    // not pass.
    settings::Settings stored() const { return settings::load_settings(places_); }

    // Must stay above places_: members are initialised in declaration order, and the lambda that
    // fills places_ already calls dir_.path().
    testing::TempDataDir dir_;
    const settings::SettingsPlaces places_ = [this] {
        core::Environment environment;
        environment.home = dir_.path().string();
        return settings::settings_places(dir_.path(), environment);
    }();
    settings::SettingsDraft draft_;
    settings::ChoiceEffects effects_;
    int notified_ = 0;
};

TEST(TargetMenuKeys, ArrowsWalkTheTwoColumnsAndEnterChoosesTheHighlightedItem) {
    using enum TargetMenuKey;
    // An empty from means that nothing is highlighted when the key arrives.
    struct Case {
        std::optional<int> from;
        TargetMenuKey key;
        std::optional<int> to;
    };
    // The grid: 0 above, the languages 1|2, 3|4 … 13|14 (odd on the left), 15 below.
    const Case cases[] = {
        {std::nullopt, up, 15}, {std::nullopt, down, 0}, {std::nullopt, left, 15}, {std::nullopt, right, 0},
        {0, up, 0},             {0, down, 1},            {0, left, 0},             {0, right, 1},
        {15, up, 13},           {15, down, 15},          {15, left, 15},           {15, right, 15},
        {1, up, 0},             {2, up, 0},              {7, up, 5},               {8, up, 6},
        {13, down, 15},         {14, down, 15},          {11, down, 13},           {12, down, 14},
        {13, right, 14},        {14, right, 14},         {5, left, 5},             {6, left, 5},
    };
    for (const auto& entry : cases) {
        // Each row gets its own open menu, so the rows are independent. Up and down step by two to
        // stay in a column: 7 up gives 5, 12 down gives 14. Down from 13 or 14 leaves the grid for
        // 15, and up from 1 or 2 gives 0.
        TargetMenu menu{entry.from, true, false};
        const auto outcome = handle_target_menu_key(menu, entry.key);
        // A key that cannot move the highlight, such as up at 0 or right at 14, still counts as
        // consumed and leaves the menu open.
        EXPECT_TRUE(outcome.consumed);
        EXPECT_EQ(menu.highlight, entry.to) << (entry.from ? *entry.from : -1) << " key " << static_cast<int>(entry.key);
        EXPECT_TRUE(menu.open);
    }

    TargetMenu menu{std::nullopt, true, true};
    EXPECT_FALSE(handle_target_menu_key(menu, enter).save);  // nothing highlighted: nothing chosen
    EXPECT_FALSE(handle_target_menu_key(menu, other).consumed);
    // With no highlight, down lands on 0, so the Enter that follows returns "auto" for saving and
    // closes the menu.
    handle_target_menu_key(menu, down);
    EXPECT_EQ(handle_target_menu_key(menu, enter).save, "auto");
    EXPECT_FALSE(menu.open);
    EXPECT_FALSE(menu.custom_open);

    // Space chooses just as Enter does; item 4 is the right-hand language of the second row.
    menu = {4, true, false};
    EXPECT_EQ(handle_target_menu_key(menu, space).save, "ko");
    // Up with no highlight goes to 15, where Enter asks for the custom entry to be opened instead
    // of returning a language to save.
    menu = {std::nullopt, true, false};
    handle_target_menu_key(menu, up);
    EXPECT_TRUE(handle_target_menu_key(menu, enter).open_custom);
    EXPECT_TRUE(handle_target_menu_key(menu, escape).consumed);
    EXPECT_FALSE(menu.open);
}

TEST_F(TranslationPage, ChoosingAServiceOrOffStoresOnlyThatFeatureAndSaysSo) {
    struct Case {
        translate::ServiceKind kind;
        std::string id;
        const char* status;
    };
    // The order matters: when the third row sets the translation service, "index" is already
    // stored for formulas and has to survive. An empty id switches the feature off.
    const Case cases[] = {
        {translate::ServiceKind::translate, "", "Text translation is off."},
        {translate::ServiceKind::formula, "index", "Saved: Formula recognition uses Index Translate (bilibili) from the next use."},
        {translate::ServiceKind::translate, "deepseek", "Saved: Text translation uses DeepSeek from the next use."},
        {translate::ServiceKind::formula, "", "Formula recognition is off."},
    };
    for (const auto& entry : cases) {
        const auto before = stored();
        ASSERT_TRUE(choose_feature_service(draft_, places_, entry.kind, entry.id, effects_));
        EXPECT_EQ(draft_.status->en, entry.status);
        const auto after = stored();
        const bool text = entry.kind == translate::ServiceKind::translate;
        EXPECT_EQ(text ? after.translate_profile : after.formula_profile, entry.id);
        // The other feature must still hold the value it had before this row.
        EXPECT_EQ(text ? after.formula_profile : after.translate_profile,
                  text ? before.formula_profile : before.translate_profile);
    }
    // One notice for each of the four successful choices, the two that switch a feature off
    // included.
    EXPECT_EQ(notified_, 4);
}

TEST_F(TranslationPage, ATypedLanguageIsNormalisedBeforeItIsStored) {
    struct Case {
        std::string typed;
        std::optional<std::string> stored;
        const char* status;
    };
    // Surrounding blanks are dropped, and a known name or code matches in any of the tried
    // spellings. An unknown name such as Klingon is kept with its own capitals.
    const Case cases[] = {
        {"English", "en", "Saved: translate into English, used for the next translation."},
        {" EN ", "en", "Saved: translate into English, used for the next translation."},
        {"  Klingon\t", "Klingon", "Saved: translate into Klingon, used for the next translation."},
        {"AUTO", "auto", "Saved: Auto (zh ⇄ en), used for the next translation."},
        {"   ", std::nullopt, "Enter a language name or code."},
    };
    for (const auto& entry : cases) {
        // Read before saving, for the row that is refused: three blanks return false, and the
        // target stays at "auto" from the row above.
        const auto before = stored().translate_target;
        EXPECT_EQ(save_custom_target(draft_, places_, entry.typed, effects_), entry.stored.has_value());
        EXPECT_EQ(draft_.status->en, entry.status) << entry.typed;
        EXPECT_EQ(stored().translate_target, entry.stored.value_or(before));
    }
    save_custom_target(draft_, places_, "Klingon", effects_);
    EXPECT_EQ(custom_target_text(draft_.working), "Klingon");
    // "ja" replaces the typed target, and the custom text is then empty, whereas Klingon was shown
    // there.
    save_translation_target(draft_, places_, "ja", effects_);
    EXPECT_EQ(custom_target_text(draft_.working), "");
}

TEST_F(TranslationPage, AFeatureRowsHintSaysWhyItCannotRunOrWhatItSends) {
    using translate::ServiceKind;
    // The blanks around the model are deliberate input: the hint has to show it as "m-7".
    settings::ServiceProfile own{"custom-1", "Mine", "https://llm.example.org/v1", " m-7 ", "sk-1", "", true};
    // The plain key is empty while an encrypted one is present, which gives the decryption hint
    // and not the one for a missing key.
    settings::ServiceProfile unreadable{"custom-2", "Old", "https://llm.example.org/v1", "m", "", "aesgcm-v1:00", true};
    struct Case {
        std::string translate_profile, formula_profile, deepseek_key;
        ServiceKind kind;
        const char* hint;
    };
    // In the second row "custom-9" names no profile in the list, and the hint is the same as for a
    // feature that is off. The last row has a usable key, so the hint names the model and what is
    // sent, which for formulas is the image.
    const Case cases[] = {
        {"", "deepseek", "", ServiceKind::translate, "Off; OCR results no longer offer translation."},
        {"custom-9", "", "", ServiceKind::translate, "Off; OCR results no longer offer translation."},
        {"index", "", "", ServiceKind::formula, "Off; local table recognition is unaffected."},
        {"index", "custom-2", "", ServiceKind::formula, "The API key cannot be decrypted. Enter it again under Services below."},
        {"deepseek", "", "", ServiceKind::translate, "No API key yet. Enter it under Services below."},
        {"deepseek", "", "sk-d", ServiceKind::translate, "deepseek-flash · Sends only the selected text."},
        {"index", "custom-1", "", ServiceKind::formula, "m-7 · Sends only the selection image."},
    };
    for (const auto& entry : cases) {
        // Works on a copy, so neither the added profiles nor the DeepSeek key carry over to the
        // next row, and nothing is saved.
        auto working = draft_.working;
        working.service_profiles.push_back(own);
        working.service_profiles.push_back(unreadable);
        for (auto& profile : working.service_profiles)
            if (profile.id == "deepseek") profile.api_key = entry.deepseek_key;
        working.translate_profile = entry.translate_profile;
        working.formula_profile = entry.formula_profile;
        EXPECT_EQ(feature_service_hint(working, entry.kind).en, entry.hint) << entry.translate_profile << entry.formula_profile;
    }
}

}  // namespace
}  // namespace brivanta::settings_window
