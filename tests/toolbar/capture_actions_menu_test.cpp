/*
 * Checks the contents of the capture actions menu for edited images and for a live capture. Each
 * test builds the sections with capture_action_menu and compares labels, shortcuts, actions or
 * icons. Positions matter, because the live checks index straight into sections and entries.
 */
#include <gtest/gtest.h>

#include "support/language_scope.hpp"
#include "toolbar/capture_actions_menu.hpp"

namespace brivanta::toolbar {
namespace {

// Keeps one inner list per section, so a comparison catches an entry that moved to another section
// as well as a missing one.
std::vector<std::vector<std::string>> labels(const std::vector<ActionMenuSection>& sections) {
    std::vector<std::vector<std::string>> out;
    for (const auto& section : sections) {
        out.emplace_back();
        for (const auto& entry : section.entries) out.back().push_back(entry.label);
    }
    return out;
}

TEST(CaptureActionsMenu, EditedImagesLoseTheScreenCommands) {
    testing::LanguageScope english{settings::UiLanguage::english};
    const std::vector<std::vector<std::string>> edited{
        {"Whole image", "Reselect area", "Follow selection", "Selection style", "Quick save"},
        {"Translate image", "Scan QR code"},
        {"Guides", "Theme", "Shortcut help", "History", "Settings"}};
    // Editing a pin must give the same menu as editing any other image, and the two screen
    // shortcuts must be gone in both.
    for (const bool pin_edit : {false, true}) {
        const auto menu = capture_action_menu(pin_edit, true);
        EXPECT_EQ(labels(menu), edited);
        for (const auto& section : menu)
            for (const auto& entry : section.entries)
                EXPECT_TRUE(entry.shortcut != "Alt+A" && entry.shortcut != "Ctrl+Shift+A");
    }
}

// No language scope is opened here, so the expected texts are the ones of the default interface
// language.
TEST(CaptureActionsMenu, ALiveCaptureShowsAllEntries) {
    const auto menu = capture_action_menu(false, false);
    std::size_t count = 0;
    for (const auto& section : menu) count += section.entries.size();
    EXPECT_EQ(count, 21u);
    EXPECT_EQ(menu[0].title, "范围与输出");
    EXPECT_EQ(menu[0].entries[0].shortcut, "Alt+A");
    EXPECT_EQ(menu[0].entries[1].label, "全部屏");
    EXPECT_EQ(menu[0].entries[1].shortcut, "Ctrl+Shift+A");
    EXPECT_EQ(menu[0].entries[3].tooltip, "刷新截图 · F5 · 保留选区和标注");
    // The low byte, 0x37, is the command number and the bits above it carry the argument.
    EXPECT_EQ(menu[0].entries[5].action, 0x0B37u);
    EXPECT_EQ(toolbar_icon_path(menu[2].entries[3].icon), "icons/theme.svg");
    EXPECT_EQ(toolbar_icon_path(tool_icon_id(annotation::Tool::Eraser)), "icons/object-eraser.svg");
    EXPECT_EQ(toolbar_icon_path(tool_icon_id(annotation::Tool::PixelEraser)), "icons/eraser.svg");
    EXPECT_EQ(toolbar_icon_name(ToolbarIcon{139}), "eyedropper");
}

}  // namespace
}  // namespace brivanta::toolbar
