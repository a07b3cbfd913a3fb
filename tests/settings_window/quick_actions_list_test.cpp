/*
 * Tests the actions that the rows of the quick action list offer: switching a flag, resetting or
 * deleting an entry, and choosing what the region capture does when it finishes. Each change is
 * made on what the file holds now, not on what the list loaded earlier, and a successful one is
 * written, shown in the status and announced once. A refused or pointless change leaves the file
 * alone and sends no notice.
 */
#include <gtest/gtest.h>

#include "settings/quick_action_store.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/quick_actions_list.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings_window {
namespace {

using Flag = QuickActionsList::Flag;

class QuickActionsRows : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    std::vector<settings::QuickAction> stored() const { return settings::load_quick_actions(dir_.path()); }
    // The result refers into the list passed in. Passing stored() directly works only while the
    // reference is used within the same expression; anything kept longer needs a named vector.
    const settings::QuickAction& stored_action(const std::vector<settings::QuickAction>& list, std::string_view id) {
        const auto* found = settings::find_quick_action(list, id);
        EXPECT_TRUE(found) << id;
        return *found;
    }

    testing::TempDataDir dir_;
    const settings::SettingsPlaces places_ = [this] {
        core::Environment environment;
        environment.home = dir_.path().string();
        return settings::settings_places(dir_.path(), environment);
    }();
    int notified_ = 0;
    // Comes after places_ and notified_ because its initialiser uses them, so it is already built
    // when a test saves a different file.
    QuickActionsList list_{places_, [this] { ++notified_; }};
};

TEST_F(QuickActionsRows, EachToggleStartsFromTheFileAndWritesOnlyItsFlag) {
    // Another window renamed an action meanwhile: the toggle keeps that rename.
    auto other = stored();
    other[2].name = "Renamed elsewhere";
    ASSERT_TRUE(settings::save_quick_actions(dir_.path(), other));

    list_.toggle("copy", Flag::tray);
    auto now = stored();
    EXPECT_FALSE(stored_action(now, "copy").tray);
    EXPECT_TRUE(stored_action(now, "copy").enabled);
    EXPECT_EQ(now[2].name, "Renamed elsewhere");
    // The list in memory must follow the file, including the name that the other window wrote.
    EXPECT_EQ(list_.actions(), now);
    EXPECT_EQ(list_.status()->en, "Quick actions saved for the next capture.");
    list_.toggle("pin", Flag::enabled);
    EXPECT_FALSE(stored_action(stored(), "pin").enabled);
    // One notice for each of the two toggles written so far; the unknown id below must leave this
    // at 2.
    EXPECT_EQ(notified_, 2);

    list_.toggle("gone", Flag::enabled);  // no such action: nothing written, nobody told
    EXPECT_EQ(notified_, 2);
}

TEST_F(QuickActionsRows, ResetRestoresABuiltInAndDeleteRemovesACustomAction) {
    auto list = stored();
    list[1].name = "My copy";
    // Two fields differ from the default, so the whole action has to be restored, not only its
    // name.
    list[1].tray = false;
    auto custom = settings::new_custom_quick_action(list);
    list.push_back(custom);
    ASSERT_TRUE(settings::save_quick_actions(dir_.path(), list));

    // The same call has two outcomes: a built-in id gets its default back and keeps its entry,
    // while a custom id has no default and is removed.
    list_.reset_or_delete("copy");
    EXPECT_EQ(stored_action(stored(), "copy"), *settings::default_quick_action("copy"));
    list_.reset_or_delete(custom.id);
    EXPECT_EQ(settings::find_quick_action(stored(), custom.id), nullptr);
    EXPECT_EQ(stored().size(), settings::default_quick_actions().size());
}

TEST_F(QuickActionsRows, EnablingAnActionWhoseHotkeyAGlobalCommandHoldsIsRefused) {
    const auto settings = settings::load_settings(places_);
    auto list = stored();
    auto& copy = list[1];
    // Stored as disabled, so the clash with the global command is harmless until the toggle below
    // tries to enable the action.
    copy.enabled = false;
    copy.hotkey = settings::Hotkey{settings::kCtrl, '1'};  // the region capture's default binding
    ASSERT_TRUE(settings::save_quick_actions(dir_.path(), list));
    const auto before = stored();

    list_.toggle("copy", Flag::enabled);
    // The file is compared as a whole: the refusal must neither enable the action nor strip its
    // hotkey.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(notified_, 0);
    ASSERT_TRUE(list_.status());
    EXPECT_NE(list_.status()->en.find("conflicts with"), std::string::npos) << list_.status()->en;
}

TEST_F(QuickActionsRows, TheFinishActionTakesATemplatesStepsWithEditFirstFromTheRegion) {
    EXPECT_TRUE(list_.finish_action_is("copy"));  // the built-in capture action copies
    EXPECT_FALSE(list_.finish_action_is("pin"));
    auto list = stored();
    // Each field is moved away from the value expected later or set to one that must survive, so
    // the checks can tell a reset field from an untouched one.
    list[0].recipe.source = 2;
    list[0].recipe.edit_first = false;
    list[0].recipe.skip_history = true;
    list[0].tray = false;
    ASSERT_TRUE(settings::save_quick_actions(dir_.path(), list));

    list_.set_finish_action("copy-pin");
    const auto now = stored();
    const auto& capture = stored_action(now, "capture");
    // The template supplies copy and then pin, {1, 2, 0}. Source goes from 2 back to 0 and
    // edit_first from false to true, whatever the file held before.
    EXPECT_EQ(capture.recipe.steps, (std::array<std::uint8_t, 3>{1, 2, 0}));
    EXPECT_TRUE(capture.recipe.edit_first);
    EXPECT_EQ(capture.recipe.source, 0);
    EXPECT_TRUE(capture.recipe.skip_history);  // the history choice and the flags stay
    EXPECT_FALSE(capture.tray);
    EXPECT_TRUE(list_.finish_action_is("copy-pin"));
    // The match is on the complete steps, so an action that copies and then pins no longer counts
    // as plain copy.
    EXPECT_FALSE(list_.finish_action_is("copy"));
    EXPECT_EQ(notified_, 1);
}

}  // namespace
}  // namespace brivanta::settings_window
