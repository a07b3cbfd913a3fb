#include <gtest/gtest.h>

#include "recording_window/tip_bubble.hpp"
#include "recording_window/tip_bubble_layout.hpp"

namespace brivanta::recording_window {
namespace {

TEST(TipBubbleLayout, MetricsScaleWithAFloorOfHalf) {
    const auto half = bubble_metrics(0.25f);
    EXPECT_EQ(half.font_px, 6);
    EXPECT_EQ(half.margin_x, 4);
    EXPECT_EQ(half.border, 1);  // never thinner than a pixel
    const auto big = bubble_metrics(1.5f);
    EXPECT_EQ(big.font_px, 18);
    EXPECT_EQ(big.tip_width_limit, 630);
    EXPECT_EQ(big.line_spacing, 2);
    EXPECT_EQ(big.border, 2);
}

TEST(TipBubbleLayout, ATipSplitsAtItsFirstDotAndKeepsWithinItsWidthLimit) {
    const auto parts = split_tip_text("开始录制 · F9 · again");
    EXPECT_EQ(parts.first, "开始录制");
    EXPECT_EQ(parts.second, "F9 · again");
    EXPECT_FALSE(split_tip_text("1280 × 720").second);

    const auto m = bubble_metrics(1);  // margins 8 and 5, gap 6, limit 420
    const auto both = layout_one_line_tip(m, 48, 17, 16);
    EXPECT_EQ(both.first_width, 48);
    EXPECT_EQ(both.second_width, 17);
    EXPECT_EQ(both.width, 8 + 48 + 6 + 17 + 8);
    EXPECT_EQ(both.height, 16 + 10);
    // A long first part takes the whole room (404); the key gets what is left, never below 0.
    const auto long_first = layout_one_line_tip(m, 500, 30, 16);
    EXPECT_EQ(long_first.first_width, 404);
    EXPECT_EQ(long_first.second_width, 0);
    EXPECT_EQ(long_first.width, 8 + 404 + 6 + 0 + 8);
    const auto long_second = layout_one_line_tip(m, 300, 200, 16);
    EXPECT_EQ(long_second.second_width, 404 - 300 - 6);
}

TEST(TipBubbleLayout, PlacementsFollowTheirSideRules) {
    const WorkArea work{100, 50, 1000, 700};  // x 100…1100, y 50…750
    // At a point: above it, or below and to its right without room above; x kept inside.
    EXPECT_EQ(bubble_at_point({300, 400}, 6, work, 80, 26), (core::Point<std::int32_t>{300, 368}));
    EXPECT_EQ(bubble_at_point({300, 60}, 6, work, 80, 26), (core::Point<std::int32_t>{312, 72}));
    EXPECT_EQ(bubble_at_point({1090, 400}, 6, work, 80, 26), (core::Point<std::int32_t>{1020, 368}));

    // Beside the bar (window 500…564, its row 510…550), popups below it.
    BesideToolbar at;
    at.anchor_x = 400.4f;
    at.work = work;
    at.window_top = 500;
    at.window_bottom = 564;
    at.gap = 6;
    at.clearance = 40;
    at.row_top = 510;
    at.row_bottom = 550;
    at.prefer_row_side = true;
    EXPECT_EQ(bubble_beside_toolbar(at, 81, 26), (core::Point<std::int32_t>{360, 510 - 6 - 26}));
    at.prefer_row_side = false;
    EXPECT_EQ(bubble_beside_toolbar(at, 81, 26), (core::Point<std::int32_t>{360, 564 + 6 + 40}));
    at.clearance = 200;  // the far side passes the work area's bottom: the fallback above
    EXPECT_EQ(bubble_beside_toolbar(at, 81, 26), (core::Point<std::int32_t>{360, 500 - 6 - 26}));
    at.popups_above = true;
    at.clearance = 0;
    at.prefer_row_side = true;
    EXPECT_EQ(bubble_beside_toolbar(at, 81, 26), (core::Point<std::int32_t>{360, 550 + 6}));

    // Notices below the bar, above it only when below does not fit and above does.
    EXPECT_EQ(bubble_below_toolbar(40, 500, 64, work, false, 6, 200, 40), (core::Point<std::int32_t>{100, 570}));
    EXPECT_EQ(bubble_below_toolbar(400, 680, 64, work, false, 6, 200, 40), (core::Point<std::int32_t>{400, 634}));
    EXPECT_EQ(bubble_below_toolbar(400, 60, 64, work, true, 6, 200, 40), (core::Point<std::int32_t>{400, 130}));
}

TEST(TipBubbleLayout, NoticesWrapToTheirWidthAfterTheirMarker) {
    const auto m = bubble_metrics(1);  // marker 14, gap 6, margins 8 and 5, minimum text 80
    // A narrow notice still wraps at 80 pixels of text.
    EXPECT_EQ(notice_wrap_width(m, BubbleKind::information, 50, 9), 80);
    const auto info = layout_notice(m, BubbleKind::information, 300, 9, 120, 32, 16);
    EXPECT_EQ(info.marker_room, 0);
    EXPECT_EQ(info.wrap_width, 300 - 16);
    EXPECT_EQ(info.width, 8 + 120 + 8);
    EXPECT_EQ(info.height, 32 + 10);
    const auto warning = layout_notice(m, BubbleKind::warning, 300, 9, 500, 0, 16);
    EXPECT_EQ(warning.marker_room, 20);
    EXPECT_EQ(warning.close_room, 0);
    EXPECT_EQ(warning.text_width, 300 - 16 - 20);  // wider lines are cut to the wrap width
    EXPECT_EQ(warning.height, 16 + 10);            // never below one line
    // Only a persistent notice keeps room for its "×" (9 pixels here) and a gap, on the right.
    const auto persistent = layout_notice(m, BubbleKind::persistent, 300, 9, 500, 0, 16);
    EXPECT_EQ(persistent.close_room, 9 + 6);
    EXPECT_EQ(persistent.text_width, 300 - 16 - 20 - 15);
    EXPECT_EQ(persistent.width, 300);
    const auto short_persistent = layout_notice(m, BubbleKind::persistent, 300, 9, 100, 16, 16);
    EXPECT_EQ(short_persistent.width, 8 + 20 + 100 + 15 + 8);

    EXPECT_EQ(notice_background(BubbleKind::information, false), 0x1D222Au);
    // 12 % towards the accent, per channel: dark 0x1D222A → amber 0xF2B441, light 0xFAFCFE → red 0xC62828.
    const auto towards = [](std::uint32_t from, std::uint32_t to) {
        std::uint32_t out = 0;
        for (const int shift : {16, 8, 0}) {
            const int a = static_cast<int>((from >> shift) & 0xFF), b = static_cast<int>((to >> shift) & 0xFF);
            out |= static_cast<std::uint32_t>((a * 88 + b * 12 + 50) / 100) << shift;
        }
        return out;
    };
    EXPECT_EQ(notice_background(BubbleKind::warning, false), towards(0x1D222A, 0xF2B441));
    EXPECT_EQ(notice_background(BubbleKind::warning, false), 0x37342Du);
    EXPECT_EQ(notice_background(BubbleKind::persistent, true), towards(0xFAFCFE, 0xC62828));
}

}  // namespace
}  // namespace brivanta::recording_window

namespace brivanta::recording_window {
namespace {

TEST(TipBubbleHover, ThePointerIsOverTheVisibleBubbleHalfOpenAtItsFarEdges) {
    TipBubble bubble;
    bubble.x = 100;
    bubble.y = 50;
    bubble.width = 40;
    bubble.height = 20;
    bubble.visible = true;
    struct Case {
        std::optional<core::Point<std::int32_t>> pointer;
        bool over;
    };
    const Case cases[] = {{{{100, 50}}, true},  {{{139, 69}}, true},  {{{140, 60}}, false},
                          {{{120, 70}}, false}, {{{99, 60}}, false}, {std::nullopt, false}};
    for (const auto& c : cases) EXPECT_EQ(tip_bubble_hovered(bubble, c.pointer), c.over);
    bubble.visible = false;
    EXPECT_FALSE(tip_bubble_hovered(bubble, core::Point<std::int32_t>{120, 60}));
}

}  // namespace
}  // namespace brivanta::recording_window
