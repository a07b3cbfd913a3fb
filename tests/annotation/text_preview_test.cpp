/*
 * Checks the geometry behind text display: how large a surface an item gets, how a set of items is
 * held to a shared pixel budget, and which part of a text's rectangle is visible. Invalid input
 * comes back as an error, while a text out of view is a valid result without a rectangle.
 */
#include <gtest/gtest.h>

#include "annotation/text_preview.hpp"

namespace brivanta::annotation {
namespace {

TEST(TextPreview, PlansStayWithinTheDisplayBudget) {
    auto fits = plan_text_display_surfaces({{0, {0, 0, 100, 50}}}, 2.0F, 1.0F);
    ASSERT_TRUE(fits);
    EXPECT_EQ((*fits)[0].surface_width, 200u);
    EXPECT_EQ((*fits)[0].surface_height, 100u);

    // Two huge items at a high density: both scaled alike, the sum within the budget.
    std::vector<TextDisplayItem> items{{0, {0, 0, 4000, 4000}}, {1, {0, 0, 4000, 4000}}, {2, {0, 0, 1, 1}}};
    auto plans = plan_text_display_surfaces(items, 2.0F, 1.0F);
    ASSERT_TRUE(plans);
    std::uint64_t total = 0;
    for (const auto& plan : *plans) {
        // Widened before multiplying, since the product of two 32-bit sizes could overflow.
        total += std::uint64_t{plan.surface_width} * plan.surface_height;
        // Matters for the 1 by 1 item, which must not shrink to nothing when the set is scaled
        // down.
        EXPECT_GE(plan.surface_width, 1u);
    }
    EXPECT_LE(total, kTextDisplayBudget);
    EXPECT_EQ((*plans)[0].surface_width, (*plans)[1].surface_width);

    EXPECT_EQ(plan_text_display_surfaces(items, 0.0F, 1.0F).error().message().zh, "文字显示密度无效");
    EXPECT_EQ(plan_text_display_surfaces({{0, {0, 0, 0, 5}}}, 1.0F, 1.0F).error().message().zh, "文字显示区域为空");
}

TEST(TextPreview, RegionsAndSizes) {
    const DisplayRect document{0, 0, 1000, 800};
    // Half the size is added on each side: x 100 − 100 = 0 and y 100 − 50 = 50, with width and
    // height doubled.
    EXPECT_EQ(grow_visible_region({100, 100, 200, 100}, document), (DisplayRect{0, 50, 400, 200}));
    // The width 10000 × 2 = 20000 is capped at 16384, while the height 3 × 2 = 6 is kept.
    EXPECT_EQ(display_surface_size({0, 0, 10000, 3}, 2.0F, Rounding::up), (std::pair<std::uint32_t, std::uint32_t>{16384, 6}));

    AnnotationObject text = new_annotation_object(Tool::Text, {100, 100}, {});
    text.points.push_back({200, 150});
    text.text = "a";
    auto rect = text_display_rect(text, document, {0, 0, 150, 800}, 1.0F);
    ASSERT_TRUE(rect);
    ASSERT_TRUE(*rect);
    EXPECT_EQ((*rect)->x, 91);  // 100 − (4 + 3 + 2) pixels of margin
    EXPECT_EQ(static_cast<std::int64_t>((*rect)->x) + (*rect)->width, 150);  // clipped to the visible region
    auto hidden = text_display_rect(text, document, {500, 500, 10, 10}, 1.0F);
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(*hidden);
}

}  // namespace
}  // namespace brivanta::annotation
