/*
 * Tests the card that edits one quick action on a working copy. begin opens the copy for a new or
 * an existing action, the setters change only that copy, and apply hands it to the
 * QuickActionsList, which validates, writes the file and notifies, while revert throws it away. A
 * refused apply leaves the card open with its contents, so the user can correct them. Where an
 * action lands in the list depends on whether it is built in or custom.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/quick_action_store.hpp"
#include "settings/ui_language.hpp"
#include "settings_window/quick_action_card.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings_window {
namespace {

std::vector<std::string> ids_of(const std::vector<settings::QuickAction>& list) {
    std::vector<std::string> ids;
    for (const auto& action : list) ids.push_back(action.id);
    return ids;
}

class QuickActionCardTest : public ::testing::Test {
protected:
    void SetUp() override { settings::resolve_ui_language(settings::UiLanguage::english); }
    void TearDown() override { settings::resolve_ui_language(settings::UiLanguage::chinese); }

    std::vector<settings::QuickAction> stored() const { return settings::load_quick_actions(dir_.path()); }
    // Gives an empty string when there is no status, so a missing message fails the comparison
    // instead of reading an empty optional.
    std::string status() const { return list_.status() ? list_.status()->en : std::string(); }

    testing::TempDataDir dir_;
    const settings::SettingsPlaces places_ = [this] {
        core::Environment environment;
        environment.home = dir_.path().string();
        return settings::settings_places(dir_.path(), environment);
    }();
    int notified_ = 0;
    // Must follow places_ and notified_, which its initialiser uses. One list serves the whole
    // test, so it also sees files saved behind its back.
    QuickActionsList list_{places_, [this] { ++notified_; }};
    QuickActionCard card_;
};

TEST_F(QuickActionCardTest, AddTwiceKeepsTheFirstFreeIdAndApplyAppendsTheWorkingCopy) {
    ASSERT_TRUE(card_.begin(list_, std::nullopt));
    card_.set_source(2);
    ASSERT_TRUE(card_.begin(list_, std::nullopt));  // the first working copy is dropped unsaved
    // Still the first free id, since the dropped copy never reached the file. Source is back at 0
    // as well, which shows the second begin started afresh.
    EXPECT_EQ(card_.pending()->id, "custom-1");
    EXPECT_EQ(card_.pending()->name, "New quick action");
    EXPECT_EQ(card_.pending()->recipe.source, 0);
    // No id is being edited while a new action is set up; pending() alone shows that the card is
    // open.
    EXPECT_FALSE(card_.editing_id());

    card_.set_source(4);
    card_.toggle_picker(1);
    // Choosing a step also closes the options. The new action starts with step 1 in slot 0, so
    // filling slot 1 with 3 gives the {1, 3, 0} checked below.
    card_.set_step(1, 3);
    EXPECT_FALSE(card_.picker());
    card_.flip_edit_first();
    card_.set_skip_history(true);
    ASSERT_TRUE(card_.apply(list_, "  Window copy & save ", " win-save "));

    EXPECT_FALSE(card_.pending());
    const auto now = stored();
    ASSERT_EQ(now.size(), settings::default_quick_actions().size() + 1);
    const auto& added = now.back();
    EXPECT_EQ(added.id, "win-save");
    EXPECT_EQ(added.name, "Window copy & save");
    EXPECT_EQ(added.recipe.source, 4);
    EXPECT_EQ(added.recipe.steps, (std::array<std::uint8_t, 3>{1, 3, 0}));
    EXPECT_TRUE(added.recipe.edit_first);
    EXPECT_TRUE(added.recipe.skip_history);
    EXPECT_EQ(list_.actions(), now);
    EXPECT_EQ(status(), "Quick actions saved for the next capture.");
    // One notice for the one successful apply; opening, editing and dropping copies tell nobody.
    EXPECT_EQ(notified_, 1);
}

// Two kinds of refusal are mixed here. Wrong steps are visible on the card at once through
// recipe_error, while a bad name or id is found only when apply checks the texts.
TEST_F(QuickActionCardTest, ARefusedApplyKeepsTheCardAndTheFile) {
    struct Case {
        std::string name;
        std::array<std::uint8_t, 3> steps;
        std::string name_text, id_text;
        std::string status;
    };
    const std::string clipboard = "Only one step may write to the clipboard";
    // Step 0 is an empty slot, so {0, 1, 0} has a gap. In {1, 6, 0} both steps write to the
    // clipboard, and in {2, 1, 0} the pin is not last. The id of 65 letters is one over the limit
    // of 64.
    const Case cases[] = {
        {"id of a built-in", {1, 0, 0}, "Mine", "capture", "Duplicate action ID: capture"},
        {"65 letters", {1, 0, 0}, "Mine", std::string(65, 'a'),
         "Action IDs use letters, digits, hyphens and underscores, up to 64 bytes"},
        {"a space in the id", {1, 0, 0}, "Mine", "my action",
         "Action IDs use letters, digits, hyphens and underscores, up to 64 bytes"},
        {"a dot in the id", {1, 0, 0}, "Mine", "my.action",
         "Action IDs use letters, digits, hyphens and underscores, up to 64 bytes"},
        {"blank name", {1, 0, 0}, "   ", "mine", "Action name cannot be empty, too long or contain control characters"},
        {"copy then qr copy", {1, 6, 0}, "Mine", "mine", clipboard},
        {"pin then copy", {2, 1, 0}, "Mine", "mine", "Pin, translate and QR open must be the last step"},
        {"gap", {0, 1, 0}, "Mine", "mine", "Steps must be consecutive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Opened again for every case, which replaces the copy left behind by the refused one
        // before it.
        ASSERT_TRUE(card_.begin(list_, std::nullopt));
        for (std::size_t slot = 0; slot < 3; ++slot) card_.set_step(slot, c.steps[slot]);
        // The card shows a broken step rule before Apply.
        const bool recipe_broken = c.steps != std::array<std::uint8_t, 3>{1, 0, 0};
        EXPECT_EQ(card_.recipe_error().has_value(), recipe_broken);
        if (recipe_broken) {
            EXPECT_EQ(card_.recipe_error()->en, c.status);
        }
        const auto before = stored();
        EXPECT_FALSE(card_.apply(list_, c.name_text, c.id_text));
        EXPECT_EQ(status(), c.status);
        EXPECT_TRUE(card_.pending());
        EXPECT_EQ(card_.pending()->recipe.steps, c.steps);
        EXPECT_EQ(stored(), before);
    }
    EXPECT_EQ(notified_, 0);
}

TEST_F(QuickActionCardTest, ABuiltInKeepsItsIdAndPlaceWhileAnEditedCustomActionMovesToTheEnd) {
    auto list = stored();
    auto first = settings::new_custom_quick_action(list);
    list.push_back(first);
    // Asked for only after the first has been added, because the id is chosen from those free in
    // the list passed in.
    auto second = settings::new_custom_quick_action(list);
    list.push_back(second);
    // list_ already exists at this point. Applying to "pin" must still keep both custom actions,
    // which the size check further down confirms.
    ASSERT_TRUE(settings::save_quick_actions(dir_.path(), list));

    ASSERT_TRUE(card_.begin(list_, "pin"));
    EXPECT_EQ(card_.editing_id(), "pin");
    EXPECT_EQ(card_.pending()->name, "框选即贴图");  // the stored Chinese name, in either language
    card_.set_source(1);
    // The id text is ignored for a built-in, so "pin" can be edited but not renamed to another id.
    ASSERT_TRUE(card_.apply(list_, card_.pending()->name, "ignored-for-built-ins"));
    auto now = stored();
    EXPECT_EQ(ids_of(now)[2], "pin");  // back at its index in the built-in order
    EXPECT_EQ(now[2].recipe.source, 1);
    // The lookup takes the stored name too, so keeping the Chinese default name is what lets the
    // English title be found.
    EXPECT_EQ(settings::find_quick_action_template("pin", now[2].name), "Select & pin");  // still shown in English

    ASSERT_TRUE(card_.begin(list_, first.id));
    ASSERT_TRUE(card_.apply(list_, "Renamed", first.id));
    now = stored();
    ASSERT_EQ(now.size(), settings::default_quick_actions().size() + 2);
    // The edited action is taken out and appended: first, second becomes second, first, and the
    // total stays the same.
    EXPECT_EQ((std::vector<std::string>{now[now.size() - 2].id, now.back().id}),
              (std::vector<std::string>{second.id, first.id}));
    EXPECT_EQ(now.back().name, "Renamed");

    // An action another process removed cannot be opened.
    EXPECT_FALSE(card_.begin(list_, "gone"));
    EXPECT_FALSE(card_.pending());
}

// At most one slot has its options open. Toggling another slot moves them there, and toggling the
// same slot again closes them.
TEST_F(QuickActionCardTest, TheStepOptionsOpenPerSlotAndRevertLeavesTheFile) {
    ASSERT_TRUE(card_.begin(list_, "copy"));
    card_.toggle_picker(0);
    EXPECT_EQ(card_.picker(), 0u);
    card_.toggle_picker(2);
    EXPECT_EQ(card_.picker(), 2u);
    card_.toggle_picker(2);
    EXPECT_FALSE(card_.picker());
    card_.set_step(0, 2);
    card_.revert();
    EXPECT_FALSE(card_.pending());
    EXPECT_FALSE(card_.editing_id());
    // Nothing was ever written in this test, so loading still gives the defaults.
    EXPECT_EQ(stored(), settings::default_quick_actions());
    EXPECT_EQ(notified_, 0);
}

}  // namespace
}  // namespace brivanta::settings_window
