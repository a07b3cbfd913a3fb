#include <gtest/gtest.h>

#include "settings/ui_language.hpp"
#include "settings_window/translation_page_actions.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings_window {
namespace {

class TranslationPage : public ::testing::Test {
protected:
    void SetUp() override {
        settings::resolve_ui_language(settings::UiLanguage::english);
        draft_.working = settings::load_settings(places_);
        effects_.notify_resident = [this] { ++notified_; };
    }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    settings::Settings stored() const { return settings::load_settings(places_); }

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
        TargetMenu menu{entry.from, true, false};
        const auto outcome = handle_target_menu_key(menu, entry.key);
        EXPECT_TRUE(outcome.consumed);
        EXPECT_EQ(menu.highlight, entry.to) << (entry.from ? *entry.from : -1) << " key " << static_cast<int>(entry.key);
        EXPECT_TRUE(menu.open);
    }

    TargetMenu menu{std::nullopt, true, true};
    EXPECT_FALSE(handle_target_menu_key(menu, enter).save);  // nothing highlighted: nothing chosen
    EXPECT_FALSE(handle_target_menu_key(menu, other).consumed);
    handle_target_menu_key(menu, down);
    EXPECT_EQ(handle_target_menu_key(menu, enter).save, "auto");
    EXPECT_FALSE(menu.open);
    EXPECT_FALSE(menu.custom_open);

    menu = {4, true, false};
    EXPECT_EQ(handle_target_menu_key(menu, space).save, "ko");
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
        EXPECT_EQ(text ? after.formula_profile : after.translate_profile,
                  text ? before.formula_profile : before.translate_profile);
    }
    EXPECT_EQ(notified_, 4);
}

TEST_F(TranslationPage, ATypedLanguageIsNormalisedBeforeItIsStored) {
    struct Case {
        std::string typed;
        std::optional<std::string> stored;
        const char* status;
    };
    const Case cases[] = {
        {"English", "en", "Saved: translate into English, used for the next translation."},
        {" EN ", "en", "Saved: translate into English, used for the next translation."},
        {"  Klingon\t", "Klingon", "Saved: translate into Klingon, used for the next translation."},
        {"AUTO", "auto", "Saved: Auto (zh ⇄ en), used for the next translation."},
        {"   ", std::nullopt, "Enter a language name or code."},
    };
    for (const auto& entry : cases) {
        const auto before = stored().translate_target;
        EXPECT_EQ(save_custom_target(draft_, places_, entry.typed, effects_), entry.stored.has_value());
        EXPECT_EQ(draft_.status->en, entry.status) << entry.typed;
        EXPECT_EQ(stored().translate_target, entry.stored.value_or(before));
    }
    save_custom_target(draft_, places_, "Klingon", effects_);
    EXPECT_EQ(custom_target_text(draft_.working), "Klingon");
    save_translation_target(draft_, places_, "ja", effects_);
    EXPECT_EQ(custom_target_text(draft_.working), "");
}

}  // namespace
}  // namespace brivanta::settings_window
