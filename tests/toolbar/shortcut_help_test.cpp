/*
 * Builds the shortcut help as plain data and checks its titles, key caps and letter groups in
 * English and Chinese. The tests reach sections and entries by position, so reordering the help
 * breaks them even when its texts stay the same.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/language_scope.hpp"
#include "toolbar/shortcut_help.hpp"

namespace brivanta::toolbar {
namespace {

// Keeps the order of the pairs, so the comparisons below also fix the sequence of the letters.
std::vector<std::string> firsts(const std::vector<ShortcutGesturePair>& pairs) {
    std::vector<std::string> out;
    for (const auto& pair : pairs) out.push_back(pair.first);
    return out;
}

TEST(ShortcutHelp, SixSectionsWithTheHotkeyLabelsAsKeyCaps) {
    testing::LanguageScope english{settings::UiLanguage::english};
    const auto sections = shortcut_help_sections("Disabled", "Ctrl+Shift+V");
    ASSERT_EQ(sections.size(), 6u);
    EXPECT_EQ(sections[0].title, "Getting started");
    const auto& hotkeys = sections[0].entries.at(0).rows;
    ASSERT_EQ(hotkeys.size(), 2u);
    // The label passed in is shown unchanged, even when it is a word and not a key combination.
    EXPECT_EQ(hotkeys[0].keys, std::vector<std::string>{"Disabled"});
    EXPECT_EQ(hotkeys[1].keys, std::vector<std::string>{"Ctrl+Shift+V"});
    EXPECT_EQ(hotkeys[1].description, "Pin the clipboard image or text");
    EXPECT_EQ(sections[5].title, "Annotations and text");
    EXPECT_EQ(sections[5].entries[0].rows[0].keys, std::vector<std::string>{"1\u20139"});
}

TEST(ShortcutHelp, LetterGroupsOfTheCaptureAndThePin) {
    testing::LanguageScope english{settings::UiLanguage::english};
    const auto sections = shortcut_help_sections("a", "b");
    const auto& capture_letters = sections[1].entries.back();
    EXPECT_EQ(capture_letters.heading, "Drawing tool letters");
    EXPECT_EQ(firsts(capture_letters.gestures),
              (std::vector<std::string>{"V", "X", "M", "E", "H", "P", "N", "B", "S", "Shift+E", "O"}));
    // The pin's list is the capture's without S and O.
    const auto& pin_letters = sections[2].entries.back();
    EXPECT_EQ(firsts(pin_letters.gestures), (std::vector<std::string>{"V", "X", "M", "E", "H", "P", "N", "B", "Shift+E"}));
}

// No language scope is set here, so the test depends on Chinese being the language in force by
// default.
TEST(ShortcutHelp, ChineseInterfaceKeepsAsciiKeyCaps) {
    const auto sections = shortcut_help_sections("a", "b");
    EXPECT_EQ(sections[1].title, "截图");
    const auto& after = sections[1].entries[1];
    EXPECT_EQ(after.heading, "框选后");
    EXPECT_EQ(after.rows[1].keys, std::vector<std::string>{"Ctrl+C"});
    // The middle mouse button has a translated name, unlike the Ctrl+C cap above.
    EXPECT_EQ(after.rows[4].keys, std::vector<std::string>{"中键"});
}

}  // namespace
}  // namespace brivanta::toolbar
