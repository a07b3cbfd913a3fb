#include <gtest/gtest.h>

#include "canvas/hint_rows.hpp"

namespace brivanta::canvas {
namespace {

const KeyChipColours kColours{ui::rgb(0x8997A6), ui::rgb(0xE5EAF0)};

TEST(KeyChip, GesturesAreOutlinedAndKeysFilled) {
    const auto drag = key_chip("拖动", true, kColours);
    EXPECT_FALSE(drag.style.background);
    ASSERT_EQ(drag.children.size(), 2u);  // the label, then the dashed outline over the edge
    EXPECT_EQ(drag.children[0].text, "拖动");
    EXPECT_EQ(drag.children[1].style.position, ui::Position::absolute);

    const auto key = key_chip("Esc", false, kColours);
    EXPECT_EQ(key.style.background, kColours.fill);
    EXPECT_EQ(key.children.size(), 1u);
    EXPECT_EQ(key.style.height.value, 20);
    EXPECT_EQ(key.style.shrink, 0);  // keeps its size beside a long description
}

TEST(HintEntryRow, KeysLeftDescriptionRight) {
    const auto row = hint_entry_row({{"Ctrl", "A"}, "全选", false}, kColours);
    EXPECT_EQ(row.style.justify, ui::Justify::space_between);
    EXPECT_EQ(row.style.column_gap, 16);
    ASSERT_EQ(row.children.size(), 2u);
    ASSERT_EQ(row.children[0].children.size(), 2u);
    EXPECT_EQ(row.children[0].children[1].children[0].text, "A");
    EXPECT_EQ(row.children[1].text, "全选");
}

TEST(RecognitionChip, ForcesOpaqueColours) {
    const auto chip = style_recognition_chip(ui::div(), ui::rgba(0x11223300), ui::rgba(0x44556600));
    EXPECT_EQ(chip.style.border_color, ui::rgb(0x112233));
    EXPECT_EQ(chip.hover_background, ui::rgb(0x445566));
    EXPECT_EQ(chip.style.height.value, 28);
}

}  // namespace
}  // namespace brivanta::canvas
