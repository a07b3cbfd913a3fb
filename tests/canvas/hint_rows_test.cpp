#include <gtest/gtest.h>

#include "canvas/hint_rows.hpp"
#include "ui/frame_damage.hpp"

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

// The gesture chips stay on screen while the pointer moves: an unchanged chip must not make the
// window repaint, and a recoloured one repaints its own box only.
TEST(KeyChip, AnUnchangedGestureChipRepaintsNothingAndARecolouredOneOnlyItself) {
    const ui::Bounds window{{0, 0}, {400, 300}};
    const ui::Bounds chip_box{{30, 40}, {39, 20}};
    const auto frame = [&](const KeyChipColours& colours) {
        auto root = ui::div();
        root.bounds = window;
        auto chip = key_chip("拖动", true, colours);
        // Laid out by hand: the label, then the outline layer and its canvas over the chip's box.
        const auto place = [&](auto& self, ui::Element& e) -> void {
            e.bounds = chip_box;
            for (auto& child : e.children) self(self, child);
        };
        place(place, chip);
        root.children.push_back(std::move(chip));
        return root;
    };
    const auto before = frame(kColours), same = frame(kColours);
    EXPECT_TRUE(ui::frame_damage({&before}, {&same}, window).empty());

    const auto recoloured = frame({ui::rgb(0xC0392B), kColours.fill});
    const auto damage = ui::frame_damage({&before}, {&recoloured}, window);
    ASSERT_FALSE(damage.empty());
    for (const auto& box : damage) {
        EXPECT_GE(box.left(), chip_box.left() - 1);
        EXPECT_GE(box.top(), chip_box.top() - 1);
        EXPECT_LE(box.right(), chip_box.right() + 1);
        EXPECT_LE(box.bottom(), chip_box.bottom() + 1);
    }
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
