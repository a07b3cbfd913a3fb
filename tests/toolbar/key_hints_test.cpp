/*
 * Checks the shortcut hints shown for toolbar tools: which letter and digit a tool has in a given
 * mode and configuration, and how these are written into labels and group tooltips. The tests
 * follow the text's construction, from tool_key_hint through label_with_key_hint to
 * group_button_tooltip. Chinese expectations run first in the process language, and English ones
 * after a LanguageScope has switched it.
 */
#include <gtest/gtest.h>

#include "support/language_scope.hpp"
#include "toolbar/key_hints.hpp"

namespace brivanta::toolbar {
namespace {

using T = Tool;

// The order of the tools matters: outside the grouped capture toolbar a tool's digit is its
// position here, so Ellipse, the fifth, has 5.
const ToolbarConfig kDefault{{T::Rectangle, T::Arrow, T::Pen, T::Text, T::Ellipse, T::Mosaic, T::PixelEraser}, true};

TEST(KeyHints, HintsByToolAndMode) {
    // Ten tools with grouping off: digits follow position and stop at 9. Serial, the ninth, gets
    // 9, while Mosaic, the tenth, keeps its letter M and has no digit.
    const ToolbarConfig ten{{T::Rectangle, T::Ellipse, T::Triangle, T::Diamond, T::Star, T::Arrow, T::Pen, T::Text,
                             T::Serial, T::Mosaic},
                            false};
    // A hint holds an optional letter, whether there is a digit, the digit, and whether that digit
    // cycles through a group. Ellipse shows the difference between modes: in grouped screen
    // capture it cycles on 1 with its group, in pin editing it has a plain 5 from its position.
    const struct {
        Tool tool;
        KeyMode mode;
        ToolbarConfig config;
        ToolKeyHint hint;
    } cases[] = {
        {T::Edit, KeyMode::ScreenCapture, kDefault, {"V", true, 0, true}},
        {T::Edit, KeyMode::PinEdit, kDefault, {"V", true, 0, false}},
        {T::Ellipse, KeyMode::ScreenCapture, kDefault, {std::nullopt, true, 1, true}},
        {T::Mosaic, KeyMode::ScreenCapture, kDefault, {"M", true, 5, true}},
        {T::Mosaic, KeyMode::ScreenCapture, ten, {"M", false, 0, false}},
        {T::Serial, KeyMode::ScreenCapture, ten, {"N", true, 9, false}},
        {T::Ellipse, KeyMode::PinEdit, kDefault, {std::nullopt, true, 5, false}},
        {T::Spotlight, KeyMode::PinEdit, kDefault, {std::nullopt, false, 0, false}},
        {T::Spotlight, KeyMode::ScreenCapture, kDefault, {"S", true, 3, true}},
        {T::SmartMosaic, KeyMode::ImageEditor, kDefault, {std::nullopt, false, 0, false}},
        {T::SmartMosaic, KeyMode::ScreenCapture, kDefault, {std::nullopt, true, 5, true}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tool_key_hint(c.tool, c.mode, c.config), c.hint) << static_cast<int>(c.tool);
}

TEST(KeyHints, LabelsByThePartsPresent) {
    // A cycling digit is joined with a dot and a word, a plain digit follows the letter after a
    // slash, and an empty hint leaves the label as it is.
    const struct {
        ToolKeyHint hint;
        std::string_view zh, en;
    } cases[] = {
        {{"M", true, 5, true}, "L · M · 5 轮换", "L · M · 5 cycles"},
        {{"M", true, 5, false}, "L · M / 5", "L · M / 5"},
        {{"M", false, 0, false}, "L · M", "L · M"},
        {{std::nullopt, true, 2, true}, "L · 2 轮换", "L · 2 cycles"},
        {{std::nullopt, true, 2, false}, "L · 2", "L · 2"},
        {{}, "L", "L"},
    };
    // This loop must come before the language scope below, which would turn its Chinese labels
    // into English.
    for (const auto& c : cases) EXPECT_EQ(label_with_key_hint("L", c.hint), c.zh);
    testing::LanguageScope english{settings::UiLanguage::english};
    for (const auto& c : cases) EXPECT_EQ(label_with_key_hint("L", c.hint), c.en);
}

TEST(KeyHints, GroupTooltips) {
    EXPECT_EQ(group_button_tooltip("矩形", ToolGroup::Shapes, T::Rectangle, KeyMode::ScreenCapture, kDefault),
              "矩形（形状 · 1 轮换）");
    EXPECT_EQ(group_button_tooltip("箭头", ToolGroup::Lines, T::Arrow, KeyMode::ScreenCapture, kDefault),
              "箭头（线条 · 2 轮换 · 组内 P）");
    testing::LanguageScope english{settings::UiLanguage::english};
    EXPECT_EQ(group_button_tooltip("Pen", ToolGroup::Markup, T::Pen, KeyMode::ScreenCapture, kDefault),
              "Pen (Markup · 3 cycles · Group keys H / S)");
    // Pin editing drops the cycling part, and S leaves the group keys because Spotlight has no
    // letter in that mode.
    EXPECT_EQ(group_button_tooltip("Pen", ToolGroup::Markup, T::Pen, KeyMode::PinEdit, kDefault),
              "Pen (Markup · Group keys H)");
    // SmartMosaic has no letter of its own, so three tools give two entries.
    const std::array redact{T::Mosaic, T::SmartMosaic, T::Blur};
    EXPECT_EQ(group_key_letters(redact, KeyMode::ImageEditor), (std::vector<std::string_view>{"M", "B"}));
}

}  // namespace
}  // namespace brivanta::toolbar
