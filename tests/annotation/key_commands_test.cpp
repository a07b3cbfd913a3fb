/*
 * Checks how key names and modifiers map to commands for the OCR layer and the read-only caret,
 * then how arrow keys move the focus through a grid of slots. The mappings depend on the exact
 * modifiers: an extra shift or alt can turn a command into None.
 */
#include <gtest/gtest.h>

#include "annotation/key_commands.hpp"

namespace brivanta::annotation {
namespace {

TEST(KeyCommands, Tables) {
    const KeyModifiers none;
    const KeyModifiers control{.control = true};
    const KeyModifiers shift{.shift = true};
    const KeyModifiers control_shift{.control = true, .shift = true};
    EXPECT_EQ(ocr_layer_key_command("a", control), OcrLayerKeyCommand::SelectAll);
    EXPECT_EQ(ocr_layer_key_command("a", control_shift), OcrLayerKeyCommand::None);
    EXPECT_EQ(ocr_layer_key_command("escape", none), OcrLayerKeyCommand::Escape);
    EXPECT_EQ(ocr_layer_key_command("up", shift), OcrLayerKeyCommand::None);

    EXPECT_EQ(readonly_caret_key_move("left", none), ReadonlyCaretMove::None);
    EXPECT_EQ(readonly_caret_key_move("left", control_shift), ReadonlyCaretMove::ExtendWordLeft);
    EXPECT_EQ(readonly_caret_key_move("end", control), ReadonlyCaretMove::DocumentEnd);
    EXPECT_EQ(readonly_caret_key_move("down", shift), ReadonlyCaretMove::ExtendDown);
    EXPECT_EQ(readonly_caret_key_move("home", KeyModifiers{.alt = true}), ReadonlyCaretMove::None);

    struct GridCase {
        bool focus;
        std::uint8_t slot;
        const char* key;
        std::uint8_t want;
    };
    // Without focus, up enters at slot 15 and right at 0. Inside, a vertical step can skip a slot,
    // as from 5 to 7 or 15 to 13, and moves past an edge stay put, as right from 4.
    const GridCase cases[] = {
        {false, 0, "up", 15}, {false, 0, "right", 0}, {true, 0, "down", 1}, {true, 0, "up", 0},
        {true, 15, "up", 13}, {true, 15, "left", 15}, {true, 14, "down", 15}, {true, 2, "up", 0},
        {true, 3, "right", 4}, {true, 4, "right", 4}, {true, 4, "left", 3}, {true, 5, "down", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " from " + std::to_string(c.slot));
        EXPECT_EQ(grid_focus_key_move(c.focus, c.slot, c.key), (std::pair<bool, std::uint8_t>{true, c.want}));
    }
    // Enter gives up the focus but keeps the slot.
    EXPECT_EQ(grid_focus_key_move(true, 5, "enter"), (std::pair<bool, std::uint8_t>{false, 5}));
}

}  // namespace
}  // namespace brivanta::annotation
