/*
 * Pins down the 64-bit form of a pin action, the key map that produces it and the rule for held
 * keys. An action carries its command in the low byte and its argument above it, and since these
 * numbers are stored, the tests compare against literal values and not only against what the
 * packing functions return. The key table uses the same packed numbers, so a renumbered command
 * fails there as well.
 */
#include <gtest/gtest.h>

#include "pin_window/pin_action.hpp"
#include "support/code_table_checks.hpp"

namespace brivanta::pin_window {
namespace {

TEST(PinActionTest, PackedValuesMatchTheStoredExamples) {
    struct Case {
        PinAction action;
        std::uint64_t bits;
    };
    // The argument's place depends on its kind. A small value sits in bits 8 to 15: Rotate is 21,
    // so 1 gives 256 + 21 = 277 and 255 gives 65280 + 21 = 65301. A delta sits in bits 16 to 31 as
    // two's complement: Brightness is 26, so 10 gives 655360 + 26, and -10 gives FFF6 above 001A.
    // Zoom, as the bits of a float, and colour fill the upper 32 bits.
    const Case cases[] = {
        {PinAction::with_small(PinCode::Rotate, 1), 277},
        {PinAction::with_small(PinCode::Rotate, 255), 65301},
        {PinAction::with_delta(PinCode::Brightness, 10), 655386},
        {PinAction::with_delta(PinCode::Brightness, -10), 0xFFF6001Aull},
        {PinAction::with_zoom(PinCode::SetZoom, 0.5f), 0x3F00000000000007ull},
        {PinAction::with_small(PinCode::SetOpacity, 128), 32779},
        {PinAction::with_colour(PinCode::SetMarkColor, 0xFF4B5C), 0x00FF4B5C00000026ull},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.action.bits, c.bits);
    }
    const PinAction rotate_left{65301};
    EXPECT_EQ(rotate_left.code(), PinCode::Rotate);
    EXPECT_EQ(rotate_left.small(), 255);
    EXPECT_EQ(PinAction{0xFFF6001Aull}.delta(), -10);
    EXPECT_FLOAT_EQ(PinAction{0x3F00000000000007ull}.zoom(), 0.5f);
    EXPECT_EQ(PinAction{0x00FF4B5C00000026ull}.colour(), 0xFF4B5Cu);
    // A low byte that names no command reads back as nullopt, not as some default command.
    EXPECT_EQ(PinAction{42}.code(), std::nullopt);
}

// The commands' and the wheel anchors' numbers, both ways: every command packs into the value it
// reads back from, and the key map's "no action" is none.
TEST(PinActionTest, CommandAndAnchorNumbersRoundTrip) {
    testing::expect_code_table_round_trip(kPinCodeNumbers, kLastPinCode, std::uint8_t{0});
    testing::expect_code_table_round_trip(kZoomAnchorNumbers, settings::PinZoomAnchor::center, std::uint8_t{0});
    for (const auto& row : kPinCodeNumbers.rows()) {
        EXPECT_EQ(PinAction::of(row.value).code(), row.value);
        EXPECT_EQ(PinAction::of(row.value).raw_code(), row.number);
    }
    for (const auto& row : kZoomAnchorNumbers.rows()) {
        // An anchor travels in the same byte as the other small arguments, so small() returns its
        // table number.
        EXPECT_EQ(PinAction::with_anchor(row.value).anchor(), row.value);
        EXPECT_EQ(PinAction::with_anchor(row.value).small(), row.number);
    }
    EXPECT_EQ(PinAction::none().code(), std::nullopt);
    EXPECT_EQ(PinAction::none().bits, kNoPinActionNumber);
}

TEST(PinActionTest, KeyMapFollowsModifiersAndContext) {
    const ui::Modifiers plain;
    const ui::Modifiers ctrl{.control = true};
    const ui::Modifiers ctrl_shift{.control = true, .shift = true};
    const ui::Modifiers ctrl_alt{.control = true, .alt = true};
    const ui::Modifiers shift{.shift = true};
    struct Case {
        std::string_view key;
        ui::Modifiers modifiers;
        PinKeyContext context;
        std::uint64_t bits;
    };
    // 42 means the key does nothing. Modifiers must match exactly: "1" rotates, but Shift+1 is 42,
    // and Ctrl+Alt+C is not taken for Ctrl+C. Context works both ways: Enter gives 1, the same as
    // Ctrl+C, only while the annotation toolbar is shown, and an annotation edit in progress takes
    // Ctrl+W out of use.
    const Case cases[] = {
        {"c", ctrl, {}, 1},
        {"c", ctrl_shift, {}, 33},
        {"s", ctrl, {}, 2},
        {"s", ctrl_shift, {}, 3},
        {"z", ctrl, {}, 28},
        {"z", ctrl_shift, {}, 29},
        {"y", ctrl, {}, 29},
        {"0", ctrl, {}, 10},
        {"0", plain, {}, 27},
        {"escape", plain, {}, 19},
        {"1", plain, {}, 277},
        {"2", plain, {}, 65301},
        {"8", plain, {}, 0xFFF6001Aull},
        {"1", shift, {}, 42},
        {"c", ctrl_alt, {}, 42},
        {"enter", plain, {}, 42},
        {"enter", plain, {.annotation_toolbar_shown = true}, 1},
        {"w", ctrl, {}, 19},
        {"w", ctrl, {.annotation_edit_in_progress = true}, 42},
        {"h", plain, {.annotation_edit_in_progress = true}, 42},
        {"f2", plain, {}, 41},
        {"q", plain, {}, 42},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pin_action_for_key(c.key, c.modifiers, c.context).bits, c.bits) << c.key;
    }
}

TEST(PinActionTest, TogglesDoNotRepeatWhileHeld) {
    EXPECT_TRUE(pin_action_ignores_repeat(PinAction::of(PinCode::ToggleLock), false));
    EXPECT_TRUE(pin_action_ignores_repeat(PinAction::of(PinCode::Close), false));
    // Steps such as Brightness and Rotate go on while the key is held. CopyText is the one command
    // here tried with both values of the second argument, and that value alone decides whether its
    // repeats are dropped.
    EXPECT_FALSE(pin_action_ignores_repeat(PinAction::with_delta(PinCode::Brightness, 10), false));
    EXPECT_FALSE(pin_action_ignores_repeat(PinAction::with_small(PinCode::Rotate, 1), false));
    EXPECT_FALSE(pin_action_ignores_repeat(PinAction::of(PinCode::CopyText), false));
    EXPECT_TRUE(pin_action_ignores_repeat(PinAction::of(PinCode::CopyText), true));
}

} // namespace
} // namespace brivanta::pin_window
