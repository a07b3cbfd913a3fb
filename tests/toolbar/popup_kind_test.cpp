/*
 * Pins down what the toolbar's popups share: the id of the element a popup hangs from, the
 * registry that turns painted bounds into centres by id, and the packing of a command and its
 * argument into one action word.
 */
#include <gtest/gtest.h>

#include "toolbar/capture_action.hpp"
#include "toolbar/popup_kind.hpp"

namespace brivanta::toolbar {
namespace {

TEST(PopupKind, AnchorsByKindAndSubIndex) {
    EXPECT_EQ(popup_anchor_id(PopupKind::None), std::nullopt);
    for (const auto kind : {PopupKind::Tools, PopupKind::Actions, PopupKind::Help})
        EXPECT_EQ(popup_anchor_id(kind), "more");
    EXPECT_EQ(popup_anchor_id(PopupKind::CustomColor, 3), "finish-border-custom");
    EXPECT_EQ(popup_anchor_id(PopupKind::CustomColor, 5), std::nullopt);
    EXPECT_EQ(popup_anchor_id(PopupKind::Choice, 2), "blend-menu");
    EXPECT_EQ(popup_anchor_id(PopupKind::TextBackgroundStyle), "text-background-menu");
    EXPECT_TRUE(is_property_popup(PopupKind::Width));
    EXPECT_FALSE(is_property_popup(PopupKind::Finish));
    EXPECT_FALSE(is_property_popup(PopupKind::Actions));
    // Width ignores the sub-index, so 3 matches 0; Choice compares it, so 1 does not.
    EXPECT_TRUE(popup_matches({PopupKind::Width, 3}, PopupKind::Width, 0));
    EXPECT_FALSE(popup_matches({PopupKind::Choice, 1}, PopupKind::Choice, 0));
}

TEST(ElementCentreRegistry, LastPaintWinsAndResetForgets) {
    ElementCentreRegistry registry;
    registry.record("width-menu", {{10, 20}, {30, 10}});
    registry.record("width-menu", {{100, 0}, {4, 8}});
    // The centre of the second rectangle: 100 + 4 / 2 = 102 and 0 + 8 / 2 = 4.
    EXPECT_EQ(registry.find("width-menu"), (core::PointF{102, 4}));
    EXPECT_EQ(registry.find("font-menu"), std::nullopt);
    registry.reset();
    EXPECT_EQ(registry.find("width-menu"), std::nullopt);
}

TEST(CaptureAction, WordsCarryCommandAndArgument) {
    // The low byte holds the command, 0 here, and the argument starts at bit 8: Pen is 8, so the
    // word is 8 << 8.
    EXPECT_EQ(select_tool_action(annotation::Tool::Pen), 0x0800u);
    const auto toggle = toggle_popup_action(PopupKind::Choice, 2);
    EXPECT_EQ(toggle & 0xFF, 55u);
    EXPECT_EQ(action_command(toggle), CaptureCommand::TogglePopup);
    // The popup kind, 21, fills the argument's low byte and the sub-index the byte above it.
    EXPECT_EQ(action_argument(toggle), 21u | (2u << 8));
    const auto rotate = rotate_by_action(-90.0f);
    EXPECT_EQ(rotate & 0xFF, 44u);
    EXPECT_EQ(action_command(rotate), CaptureCommand::RotateSelection);
    // Copy and Finish are two commands with two numbers, the same for the toolbar and the view.
    EXPECT_EQ(capture_action(CaptureCommand::Finish), 15u);
    EXPECT_EQ(capture_action(CaptureCommand::Copy), 16u);
    // The angle travels as the raw bits of a float in the upper half of the word, so its sign
    // survives.
    EXPECT_EQ(std::bit_cast<float>(static_cast<std::uint32_t>(rotate >> 32)), -90.0f);
}

}  // namespace
}  // namespace brivanta::toolbar
