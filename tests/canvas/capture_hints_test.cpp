#include <gtest/gtest.h>

#include "canvas/capture_hints.hpp"

namespace brivanta::canvas {
namespace {

const core::RectF kMonitor{0, 0, 1920, 1080};

TEST(HintCard, StepsFromBottomLeftToTopLeftOutOfTheWay) {
    HintPlacementInput in{.monitor = kMonitor, .pointer = {960, 540}};
    EXPECT_EQ(hint_card_origin(in), (ui::Point{20, 730}));
    in.pointer = {30, 1000};
    EXPECT_EQ(hint_card_origin(in), (ui::Point{20, 20}));
    in.hover = core::RectF{0, 0, 100, 100};  // covers the top-left corner too
    EXPECT_EQ(hint_card_origin(in), std::nullopt);
    // A hover target over the bottom-left corner alone moves the card up.
    in.pointer = {960, 540};
    in.hover = core::RectF{0, 900, 400, 180};
    EXPECT_EQ(hint_card_origin(in), (ui::Point{20, 20}));
    // With a quick action the card is taller; on a second monitor at scale 2 the corner scales.
    EXPECT_EQ(hint_card_origin({.monitor = {1920, 0, 2560, 1440}, .scale_factor = 2, .pointer = {0, 0},
                                .quick_action = true}),
              (ui::Point{(1920 + 40) / 2.0f, (1440 - 2 * (20 + 352)) / 2.0f}));
}

TEST(HintCard, RowsAndQuickActionLine) {
    const auto card = hint_card({.placement = {.monitor = kMonitor, .pointer = {960, 540}, .quick_action = true},
                                 .quick_action_text = std::string("截图 → 复制")});
    ASSERT_TRUE(card);
    ASSERT_EQ(card->children.size(), 12u);  // ten rows, the hints section, the quick action
    EXPECT_EQ(card->children[0].children[1].text, "框选区域（可跨屏）");
    EXPECT_FALSE(card->children[0].children[0].children[0].style.background);  // a dashed gesture chip
    EXPECT_TRUE(card->children[2].children[0].children[0].style.background);   // "Ctrl+A", filled
    EXPECT_EQ(card->children[11].text, "截图 → 复制");
}

TEST(StatusChip, TextsInOrderOfPrecedence) {
    StatusChipInput in;
    in.screen_count = 2;
    EXPECT_EQ(status_chip_text(in), "Lumetra 0.4.18 · 2 屏幕    跨屏拖拽 · Ctrl+A 当前/全部 · Esc 取消");
    in.polyline = true;
    EXPECT_EQ(status_chip_text(in), "单击增加折线节点 · Shift 约束角度 · Enter / 右键完成");
    in.arrow_waits_for_end = true;
    EXPECT_EQ(status_chip_text(in), "单击确定箭头终点 · Shift 约束角度 · Esc / 右键取消");
    in.status = "保存失败";
    EXPECT_EQ(status_chip_text(in), "保存失败");
}

TEST(StatusChip, MovesUpWhenThePointerOrSelectionIsInTheBottomBand) {
    StatusChipInput in{.monitor = kMonitor, .pointer = {960, 500}};
    EXPECT_TRUE(status_chip_at_bottom(in));
    in.pointer = {700, 1000};
    EXPECT_FALSE(status_chip_at_bottom(in));
    in.pointer = {800, 1000};  // right of the band (at most 760 wide)
    EXPECT_TRUE(status_chip_at_bottom(in));
    in.selection = core::RectF{100, 900, 50, 50};
    EXPECT_FALSE(status_chip_at_bottom(in));
    in.selection.reset();
    in.image_editor = true;
    EXPECT_FALSE(status_chip_at_bottom(in));
    EXPECT_EQ(status_chip(in).style.inset_top, 64.0f);
}

TEST(StatusChip, LetsThePointerThroughToWhatLiesUnderIt) {
    StatusChipInput in{.status = "note", .monitor = kMonitor, .pointer = {960, 500}};
    ASSERT_TRUE(status_chip_at_bottom(in));
    // Down at the bottom, inside a column as tall as the screen.
    const auto column = status_chip(in);
    EXPECT_FALSE(column.style.hit_target);
    ASSERT_EQ(column.children.size(), 1u);
    EXPECT_FALSE(column.children[0].style.hit_target);
    EXPECT_FALSE(column.children[0].children.at(0).style.hit_target);
    in.pointer = {700, 1000};
    ASSERT_FALSE(status_chip_at_bottom(in));
    EXPECT_FALSE(status_chip(in).style.hit_target);
}

TEST(CaptureHelp, CentredAndCappedAt520) {
    EXPECT_EQ(capture_help_bounds({{0, 0}, {1920, 1080}}), (ui::Bounds{{700, 280}, {520, 520}}));
    EXPECT_EQ(capture_help_bounds({{0, 0}, {400, 300}}), (ui::Bounds{{12, 12}, {376, 276}}));
    EXPECT_EQ(capture_help_bounds({{1920, 100}, {1000, 900}}), (ui::Bounds{{1920 + 240, 100 + 190}, {520, 520}}));
}

}  // namespace
}  // namespace brivanta::canvas
