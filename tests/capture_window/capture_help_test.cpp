/*
 * Checks the shortcut help as plain data, without opening a window: sections are formatted into
 * one newline-separated text, and such a text is split into rows, where an empty optional marks a
 * blank line. A further test covers the toolbar rows, in which a tool group takes one row named
 * after a single member. Each test builds its own input, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "capture_window/capture_help.hpp"

namespace brivanta::capture_window {
namespace {

using annotation::Tool;
using toolbar::ShortcutGesturePair;
using toolbar::ShortcutHelpEntry;
using toolbar::ShortcutHelpSection;

TEST(CaptureHelp, HelpTextLayoutOfSectionsEntriesAndPairs) {
    // Five gesture pairs give two lines: four, then one.
    std::vector<ShortcutGesturePair> five;
    for (const char* letter : {"A", "B", "C", "D", "E"}) five.push_back({letter, std::string("t") + letter});
    // An entry holds an optional heading, key rows and gesture pairs; with no heading its rows
    // follow the section title directly, and a section's note comes after all its entries.
    const std::vector<ShortcutHelpSection> sections{
        {"First", {{std::nullopt, {{{"Ctrl+C", "Enter"}, "copy"}}, {}}, {std::string("Letters"), {}, five}}, "a note"},
        {"Second", {{std::nullopt, {{{"F1"}, "help"}}, {}}}, std::nullopt},
    };
    // The interface language here is Chinese: a heading ends with the full-width colon.
    EXPECT_EQ(format_shortcut_help_text("9.9", sections),
              "Lumetra 9.9\n\nFirst\nCtrl+C / Enter  copy\nLetters：\nA tA / B tB / C tC / D tD\nE tE\na note"
              "\n\nSecond\nF1  help");
}

TEST(CaptureHelp, RowsDropLineEndCarriageReturnsAndBlankLinesBecomeSpacers) {
    // The four newlines give five rows, because the last one leaves an empty row behind it.
    const auto rows = help_text_rows("Lumetra 1\r\n\r\nTitle\nrow\n");
    const std::vector<std::optional<std::string>> want{"Lumetra 1", std::nullopt, "Title", "row", std::nullopt};
    EXPECT_EQ(rows, want);
}

TEST(CaptureHelp, BuiltTextStartsWithTheProductAndNamesTheHotkeys) {
    const auto text = build_shortcut_help_text(kHelpVersion, "Ctrl+1", "Ctrl+2");
    EXPECT_TRUE(text.starts_with("Lumetra 0.4.18\n\n"));
    // The leading newline and the two trailing spaces require the hotkey to stand alone in front
    // of its description, not merely appear somewhere in the text.
    EXPECT_NE(text.find("\nCtrl+1  "), std::string::npos);
    EXPECT_NE(text.find("\nCtrl+2  "), std::string::npos);
}

TEST(CaptureHelp, GroupRowsShowTheCurrentTheRememberedOrTheFirstMember) {
    const toolbar::ToolbarConfig config{{Tool::Rectangle, Tool::Mosaic}, true};
    const auto& redact = toolbar::tool_group_info(toolbar::ToolGroup::Redact);
    auto remembered = toolbar::no_group_tools();
    const auto first = help_toolbar_rows(Tool::Edit, config, remembered, toolbar::KeyMode::ScreenCapture);
    ASSERT_EQ(first.size(), 2u);
    const auto starts_with_label = [](const std::string& row, Tool tool) {
        return row.starts_with(toolbar::toolbar_entry_label(tool).label);
    };
    EXPECT_TRUE(starts_with_label(first[1], redact.members.front()));
    remembered[static_cast<std::size_t>(toolbar::ToolGroup::Redact)] = static_cast<std::uint8_t>(Tool::Blur);
    EXPECT_TRUE(starts_with_label(help_toolbar_rows(Tool::Edit, config, remembered, toolbar::KeyMode::ScreenCapture)[1], Tool::Blur));
    // Blur is still remembered here, so this shows that the current tool wins over the remembered
    // one.
    EXPECT_TRUE(starts_with_label(help_toolbar_rows(Tool::MosaicBrush, config, remembered, toolbar::KeyMode::ScreenCapture)[1],
                                  Tool::MosaicBrush));
    // Outside a plain desktop capture the smart mosaic is never shown, even as the current tool.
    remembered[static_cast<std::size_t>(toolbar::ToolGroup::Redact)] = static_cast<std::uint8_t>(Tool::SmartMosaic);
    // Both the current and the remembered tool are the smart mosaic, so the row has to fall back
    // past both to the first member.
    EXPECT_TRUE(starts_with_label(help_toolbar_rows(Tool::SmartMosaic, config, remembered, toolbar::KeyMode::PinEdit)[1],
                                  redact.members.front()));
}

}  // namespace
}  // namespace brivanta::capture_window
