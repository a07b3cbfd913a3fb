/*
 * Feeds hand-made layout snapshots to the two layout probes and compares their verdicts, including
 * the exact Chinese error text. One probe judges where the controls sit on a two-row property bar,
 * the other on which side of the bars a popup opens. Both take a flag telling whether the bars sit
 * above the selection, and this flag decides which direction counts as outward. A probe returns
 * either success, with the popup's rectangle in the second case, or an error carrying the message.
 */
#include "toolbar/property_row_probes.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>

namespace brivanta::toolbar {
namespace {

// A two-row property bar from y 100 to 172; the basic items on the first row (centre y 120).
ToolbarLayoutSnapshot two_row_bar() {
    ToolbarLayoutSnapshot snapshot;
    // The bar spans x 20 to 420 and y 100 to 172. The edge cases below rely on these sums: a
    // centre at x 420 still passes, while 420.25 or y 180 counts as overflow.
    snapshot.toolbar.property = {20, 100, 400, 72};
    snapshot.centres = {{"width-menu", {60, 120}},
                        {"opacity-menu", {140, 120}},
                        {"angle-menu", {300, 120}},
                        {"arrange-menu", {340, 156}}};
    return snapshot;
}

TEST(PropertyRowProbes, BasicItemsStayOnTheBarWithTheTransformRowOutward) {
    // The angle and arrange buttons are not listed here, yet the cases show that the probe
    // examines them as well.
    constexpr std::array<std::string_view, 2> kIds{"width-menu", "opacity-menu"};
    struct Case {
        const char* name;
        std::string id;
        std::optional<core::PointF> centre;  // none: not drawn
        bool above;
        std::string error;  // empty: passes
    };
    const Case cases[] = {
        {"bars below, arrange on the outer row", "", std::nullopt, false, ""},
        {"bars above: the second row is the selection's side", "", std::nullopt, true,
         "基础属性未靠近选区/变换行未向外：width-menu=Point { x: 60.0, y: 120.0 }, arrange-menu=Point { x: 340.0, y: 156.0 }"},
        {"angle 3.5 px towards the selection", "angle-menu", core::PointF{300, 116.5f}, false, ""},
        {"angle 6 px towards the selection", "angle-menu", core::PointF{300.5f, 114}, false,
         "基础属性未靠近选区/变换行未向外：width-menu=Point { x: 60.0, y: 120.0 }, angle-menu=Point { x: 300.5, y: 114.0 }"},
        {"on the right edge", "opacity-menu", core::PointF{420, 120}, false, ""},
        {"past the right edge", "opacity-menu", core::PointF{420.25f, 120}, false, "基础属性溢出二级栏：opacity-menu"},
        {"arrange below the bar", "arrange-menu", core::PointF{340, 180}, false, "基础属性溢出二级栏：arrange-menu"},
        {"a basic item not drawn", "opacity-menu", std::nullopt, false, "未绘制控件：opacity-menu"},
        {"arrange not drawn", "arrange-menu", std::nullopt, false, "未绘制控件：arrange-menu"},
    };
    // Each case gets its own copy of the bar and moves or removes at most one centre. The angle
    // button may drift 3.5 px from the row at y 120, but 6 px is rejected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto snapshot = two_row_bar();
        if (!c.id.empty()) {
            if (c.centre) snapshot.centres[c.id] = *c.centre;
            else snapshot.centres.erase(c.id);
        }
        const auto result = probe_property_row_holds(snapshot, kIds, c.above);
        EXPECT_EQ(result ? std::string() : result.error().message().zh, c.error);
    }
}

TEST(PropertyRowProbes, APopupMustOpenAwayFromTheSelection) {
    // The width popup (300 × 232) hangs from its button at x 180.5: 16 px left of it.
    const auto snapshot_of = [](ToolbarLayout layout) {
        ToolbarLayoutSnapshot snapshot;
        snapshot.toolbar = layout;
        snapshot.popup = {PopupKind::Width, 0};
        // 21 is half the property bar's height of 42, which puts the button on the bar's middle
        // line.
        snapshot.centres["width-menu"] = {180.5f, layout.property.y + 21};
        return snapshot;
    };
    // The property bar ends at 352 + 42 = 394, so a gap of 8 puts the popup at y 402; its x is
    // 180.5 - 16 = 164.5.
    const ToolbarLayout below{{100, 300, 600, 48}, {100, 352, 500, 42}, {0, 0, 1200, 900}, false};
    auto cramped = below;
    // The popup would end at 402 + 232 = 634, only 6 px short of this limit, and that is too
    // tight. It moves to 300 - 8 - 232 = 60, over the upper bar.
    cramped.bounds.height = 640;  // no room under the bars: the popup goes above them
    // Here the property bar is the upper one, so the popup starts at 506 - 8 - 232 = 266.
    const ToolbarLayout above{{100, 552, 600, 48}, {100, 506, 500, 42}, {0, 0, 1200, 900}, true};
    struct Case {
        const char* name;
        ToolbarLayout layout;
        bool above;
        std::optional<core::RectF> rect;
        std::string error;
    };
    const Case cases[] = {
        {"below the bars, 8 px under the property bar", below, false, core::RectF{164.5f, 402, 300, 232}, ""},
        {"the same popup while the bars sit above", below, true, std::nullopt,
         "弹窗没有朝整组外侧展开：PanelRect { x: 164.5, y: 402.0, width: 300.0, height: 232.0 }"},
        {"pushed above the bars that sit below", cramped, false, std::nullopt,
         "弹窗没有朝整组外侧展开：PanelRect { x: 164.5, y: 60.0, width: 300.0, height: 232.0 }"},
        {"above the bars that sit above", above, true, core::RectF{164.5f, 266, 300, 232}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag comes from the case and not from the layout, which lets the same layout pass as
        // below and fail as above.
        const auto result = probe_popup_outward(snapshot_of(c.layout), 300, 232, c.above);
        if (c.rect) {
            ASSERT_TRUE(result) << result.error().message().zh;
            EXPECT_EQ(*result, *c.rect);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message().zh, c.error);
        }
    }
}

}  // namespace
}  // namespace brivanta::toolbar
