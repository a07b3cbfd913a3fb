/*
 * Loads and saves the quick action list in a temporary folder and checks both the list in memory
 * and the JSON on disk. Loading lays the stored elements over the built-in actions and repairs or
 * drops the bad ones; saving writes back only what differs from the built-ins, plus the custom
 * actions. An older INI file is converted to the same stored form. Limits are applied differently
 * in the two directions: a load trims what is over them, while a save refuses too many hotkeys.
 */
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "settings/quick_action_store.hpp"
#include "settings/ui_language.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::settings {
namespace {

namespace fs = std::filesystem;
using settings::Json;

class QuickActionStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language is shared by the whole process, so it is set for each test and does not
        // depend on which test ran before.
        settings::resolve_ui_language(settings::UiLanguage::english);
    }
    std::vector<QuickAction> load_actions(const char* actions_json) {
        // The doubled braces come out as single ones. The elements are inserted as raw text, so a
        // test can pass members of the wrong type.
        testing::write_file(dir_.path() / "quick_actions.json", fmt::format(R"({{"actions": {}}})", actions_json));
        return load_quick_actions(dir_.path());
    }
    // Parses the file directly instead of loading it, because a load would fill in the built-ins
    // and hide what was really stored.
    Json stored_actions() const {
        return Json::parse(testing::read_file(dir_.path() / "quick_actions.json"))["actions"];
    }
    testing::TempDataDir dir_;
};

TEST_F(QuickActionStoreTest, MissingFileGivesTheBuiltInsAndWritesNothing) {
    const auto list = load_quick_actions(dir_.path());
    ASSERT_EQ(list.size(), 13u);
    EXPECT_EQ(list.front().id, "capture");
    EXPECT_EQ(list.back().id, "window-save");
    EXPECT_FALSE(fs::exists(dir_.path() / "quick_actions.json"));
    // Saving the untouched list does create the file, but with an empty array, since no action
    // differs from its built-in.
    ASSERT_TRUE(save_quick_actions(dir_.path(), list));
    EXPECT_EQ(stored_actions(), Json::array());
}

TEST_F(QuickActionStoreTest, StoresOnlyWhatDiffersFromTheBuiltIns) {
    auto list = load_actions(R"([{"id": "copy", "hotkey": "3,65"}])");
    EXPECT_EQ(settings::find_quick_action(list, "copy")->hotkey, (settings::Hotkey{3, 65}));
    ASSERT_TRUE(save_quick_actions(dir_.path(), list));
    // Only the id and the changed hotkey are stored; the other fields of "copy" still equal the
    // built-in ones.
    EXPECT_EQ(stored_actions(), Json::parse(R"([{"id": "copy", "hotkey": "3,65"}])"));

    // A custom action has no built-in to fall back on, so every field is written, even "hotkey":
    // "none". The blanks around its name are trimmed.
    list.push_back(settings::new_custom_quick_action(list));
    list.back().name = " mine ";
    ASSERT_TRUE(save_quick_actions(dir_.path(), list));
    EXPECT_EQ(stored_actions()[1], Json::parse(R"({"id": "custom-1", "name": "mine", "recipe": "0xA5000010",
                                                   "hotkey": "none", "tray": true, "enabled": true})"));
}

TEST_F(QuickActionStoreTest, UnknownKeysSurviveALoadAndSave) {
    // The list of actions has no place for "future", so the save has to carry it over from the
    // file already on disk.
    testing::write_file(dir_.path() / "quick_actions.json", R"({"actions": [], "future": {"x": 1}})");
    ASSERT_TRUE(save_quick_actions(dir_.path(), load_quick_actions(dir_.path())));
    EXPECT_EQ(Json::parse(testing::read_file(dir_.path() / "quick_actions.json"))["future"], Json::parse(R"({"x": 1})"));
}

// A new id needs a usable recipe, so "mine" and "zero" are dropped, as are the empty id, the id
// with a space and the plain number. A wrong type costs only that field: "copy" stays and keeps
// its tray value of true.
TEST_F(QuickActionStoreTest, ElementsAreRepairedOrDropped) {
    const auto list = load_actions(R"([
        {"id": "mine"}, {"id": "zero", "recipe": "0"}, {"id": "saver", "recipe": "0xA5000030"},
        {"id": ""}, {"id": "with space", "recipe": "0xA5000030"}, 7,
        {"id": "copy", "tray": "yes", "name": 5},
        {"id": "saver", "hotkey": "disabled", "enabled": false}])");
    // The 13 built-ins plus "saver"; its two elements merge into one action.
    ASSERT_EQ(list.size(), 14u);
    EXPECT_FALSE(settings::find_quick_action(list, "mine"));
    EXPECT_FALSE(settings::find_quick_action(list, "zero"));
    const auto* saver = settings::find_quick_action(list, "saver");
    ASSERT_TRUE(saver);
    // With no name given, the id serves as the name.
    EXPECT_EQ(saver->name, "saver");
    EXPECT_EQ(saver->recipe.steps[0], 3);
    EXPECT_FALSE(saver->enabled);  // the second element started from the first
    EXPECT_TRUE(settings::find_quick_action(list, "copy")->tray);
}

TEST_F(QuickActionStoreTest, LimitsActionsAndHotkeys) {
    std::string many = "[";
    // Makes c0 to c59. The second hotkey number repeats after 26 values, so c26 asks for the same
    // hotkey as c0.
    for (int i = 0; i < 60; ++i) many += fmt::format(R"({}{{"id": "c{}", "recipe": "0xA5000010", "hotkey": "1,{}"}})", i ? "," : "", i, 65 + (i % 26));
    many += "]";
    const auto list = load_actions(many.c_str());
    // 13 built-ins leave room for 51 of the 60 custom actions, so the last one kept is c50.
    ASSERT_EQ(list.size(), 64u);
    EXPECT_EQ(list.back().id, "c50");
    const auto with_hotkey = std::count_if(list.begin(), list.end(), [](const auto& a) { return a.hotkey.has_value(); });
    EXPECT_EQ(with_hotkey, 16);

    auto seventeen = settings::default_quick_actions();
    // 13 hotkeys here and 4 below, which start with 2 instead of 1, make 17 different ones: one
    // over the limit, with no duplicates that could fail for another reason.
    for (int i = 0; i < 13; ++i) seventeen[static_cast<std::size_t>(i)].hotkey = settings::Hotkey{1, static_cast<std::uint32_t>(65 + i)};
    for (int i = 0; i < 4; ++i) {
        // The new id is chosen from the list as it stands, so each action must be appended before
        // the next is made.
        auto extra = settings::new_custom_quick_action(seventeen);
        extra.hotkey = settings::Hotkey{2, static_cast<std::uint32_t>(65 + i)};
        seventeen.push_back(extra);
    }
    auto refused = save_quick_actions(dir_.path(), seventeen);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().en, "At most 16 quick action hotkeys can be assigned");
    // A disabled action's hotkey does not count, which brings the total down to 16.
    seventeen.back().enabled = false;
    EXPECT_TRUE(save_quick_actions(dir_.path(), seventeen));
}

TEST_F(QuickActionStoreTest, ResolvesByExactId) {
    auto list = settings::default_quick_actions();
    list.front().enabled = false;
    auto disabled = settings::resolve_quick_action(list, "capture");
    ASSERT_FALSE(disabled);
    EXPECT_EQ(disabled.error().message().en, "Quick action is disabled: capture");
    // Ids are case-sensitive, so "Copy" does not find "copy".
    auto unknown = settings::resolve_quick_action(list, "Copy");
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().message().en, "Unknown quick action: Copy");
    EXPECT_TRUE(settings::resolve_quick_action(list, "copy"));
    // An id with a space is reported as malformed, not as unknown.
    EXPECT_EQ(settings::resolve_quick_action(list, "bad id").error().message(),
              (QuickActionError{QuickActionError::Kind::invalid_id, {}, {}, {}}.text()));

    // Adds custom-1 and custom-2. With the first removed, the next new action takes the free
    // custom-1 and not custom-3.
    list.push_back(settings::new_custom_quick_action(list));
    list.push_back(settings::new_custom_quick_action(list));
    list = settings::remove_or_reset(list, "custom-1");
    EXPECT_EQ(settings::new_custom_quick_action(list).id, "custom-1");
}

// Another version than 1 imports nothing, but a missing version line is accepted. Section names
// are case-sensitive, and a custom section whose recipe cannot be decoded is dropped whole. The
// decimal 2768240688 is 0xA5000030 and is stored in that form.
TEST_F(QuickActionStoreTest, ImportsTheLegacyIni) {
    struct Case { const char* name; const char* ini; Json want; };
    const Case cases[] = {
        {"version 2 imports nothing", "version=2\n[action.mine]\nrecipe=0xA5000030\n", Json::array()},
        {"custom section", "version=1\r\n# note\r\n[action.mine]\r\nrecipe=2768240688\r\nname = Mine \r\ntray=yes\r\n",
         Json::parse(R"([{"id": "mine", "name": "Mine", "recipe": "0xA5000030", "hotkey": "none", "tray": true, "enabled": true}])")},
        {"bad section names", "[action.my id]\nrecipe=0xA5000030\n[Action.x]\nrecipe=0xA5000030\n", Json::array()},
        {"failed recipe drops a custom", "[action.mine]\nrecipe=0xA5000410\n", Json::array()},
        {"built-in change", "[action.copy]\nhotkey=3,65\nenabled=false\n",
         Json::parse(R"([{"id": "copy", "hotkey": "3,65", "enabled": false}])")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import_legacy_quick_actions(c.ini), c.want);
    }
    // The name line is 1025 characters long. It changes nothing in "copy", so the section has
    // nothing to import.
    const std::string long_line = "[action.copy]\nname=" + std::string(1020, 'x') + "\n";
    EXPECT_EQ(import_legacy_quick_actions(long_line), Json::array());

    testing::write_file(dir_.path() / "quick_actions.ini", "[action.copy]\nhotkey=3,65\n");
    // With no JSON file present, the load itself runs the import and leaves the INI file under a
    // .bak name.
    EXPECT_EQ(settings::find_quick_action(load_quick_actions(dir_.path()), "copy")->hotkey, (settings::Hotkey{3, 65}));
    EXPECT_TRUE(fs::exists(dir_.path() / "quick_actions.ini.bak"));
}

}  // namespace
}  // namespace brivanta::settings
