/*
 * Pins down the mapping between tools, groups and toolbar slots, and the keyboard rules built on
 * it. Folding turns a flat tool list into slots; next_tool_in_group and shown_group_tool then
 * choose a tool inside a slot from the current tool and a per-group memory array. That array is
 * indexed by group and holds tool codes, with 25 for an empty place. The digit-key cases instead
 * index the flat tool list directly.
 */
#include <gtest/gtest.h>

#include "annotation/tool.hpp"
#include "toolbar/toolbar_groups.hpp"

namespace brivanta::toolbar {
namespace {

using T = Tool;
using G = ToolGroup;

TEST(NoGroupTools, EverySlotHoldsTheNoToolCode) {
    for (const auto tool : no_group_tools())
        EXPECT_EQ(tool, 25);
    // Ties the count to SmartMosaic having the highest code, with codes starting at 0.
    EXPECT_EQ(annotation::kToolCount, static_cast<std::uint8_t>(annotation::Tool::SmartMosaic) + 1);
}

TEST(ToolGroups, EveryMemberMapsBackToItsGroupAndLoneToolsHaveNone) {
    // Walks the codes by cast, so the group values must run from 0 without gaps up to the count.
    for (std::uint8_t g = 0; g < kToolGroupCount; ++g)
        for (const auto tool : tool_group_info(static_cast<G>(g)).members)
            EXPECT_EQ(group_of_tool(tool), static_cast<G>(g));
    for (const auto tool : {T::Crop, T::Edit, T::Lasso}) EXPECT_EQ(group_of_tool(tool), G::None);
    // The ids do not follow the enumerator names, "mosaic" for Redact and "mark" for Markup, so
    // they cannot be derived from them.
    EXPECT_EQ(tool_group_info(G::Redact).element_id, "group-mosaic");
    EXPECT_EQ(tool_group_info(G::Markup).menu_id, "group-mark-menu");
}

TEST(ToolGroups, FoldingKeepsTheFirstToolsPosition) {
    // A later member adds no second slot: Ellipse, Pen, Rectangle gives Shapes then Markup. In the
    // last case the repeated Lasso folds to one slot and Crop gets none.
    const struct {
        std::vector<Tool> tools;
        bool grouped;
        std::vector<ToolbarSlot> slots;
    } cases[] = {
        {{T::Rectangle, T::Ellipse, T::Arrow}, true, {ToolbarSlot::of_group(G::Shapes), ToolbarSlot::of_group(G::Lines)}},
        {{T::Rectangle, T::Ellipse, T::Arrow},
         false,
         {ToolbarSlot::of_tool(T::Rectangle), ToolbarSlot::of_tool(T::Ellipse), ToolbarSlot::of_tool(T::Arrow)}},
        {{T::Ellipse, T::Pen, T::Rectangle}, true, {ToolbarSlot::of_group(G::Shapes), ToolbarSlot::of_group(G::Markup)}},
        {{T::Lasso, T::Lasso, T::Crop, T::Pen}, true, {ToolbarSlot::of_tool(T::Lasso), ToolbarSlot::of_group(G::Markup)}},
    };
    for (const auto& c : cases) EXPECT_EQ(fold_tools_into_groups(c.tools, c.grouped), c.slots);
    EXPECT_TRUE(slot_contains_tool(ToolbarSlot::of_group(G::Redact), T::SmartMosaic));
    EXPECT_FALSE(slot_contains_tool(ToolbarSlot::of_tool(T::Pen), T::Highlighter));
}

TEST(ToolGroups, DigitsCycleThroughAGroupThenTurnOff) {
    auto remembered = no_group_tools();
    const auto shapes = ToolbarSlot::of_group(G::Shapes);
    // Star ends the cycle, so the result is the last argument, Edit. The memory is set to
    // Rectangle at the same time, which is why the next press from Edit starts the group again at
    // its first tool.
    EXPECT_EQ(next_tool_in_group(shapes, T::Star, remembered, true, T::Edit), T::Edit);
    EXPECT_EQ(remembered[0], static_cast<std::uint8_t>(T::Rectangle));
    EXPECT_EQ(next_tool_in_group(shapes, T::Edit, remembered, true, T::Edit), T::Rectangle);
    EXPECT_EQ(next_tool_in_group(shapes, T::Rectangle, remembered, true, T::Edit), T::Ellipse);

    const auto redact = ToolbarSlot::of_group(G::Redact);
    // The boolean decides whether SmartMosaic takes part: without it LocalFill is the end of the
    // cycle, with it one more step follows.
    EXPECT_EQ(next_tool_in_group(redact, T::LocalFill, remembered, false, T::Edit), T::Edit);
    EXPECT_EQ(next_tool_in_group(redact, T::LocalFill, remembered, true, T::Edit), T::SmartMosaic);
    remembered[4] = static_cast<std::uint8_t>(T::SmartMosaic);
    // A remembered SmartMosaic that is not usable gives Mosaic instead, but the memory is not
    // overwritten: the next call, with the flag on, still finds SmartMosaic.
    EXPECT_EQ(next_tool_in_group(redact, T::Edit, remembered, false, T::Edit), T::Mosaic);
    EXPECT_EQ(next_tool_in_group(redact, T::Edit, remembered, true, T::Edit), T::SmartMosaic);

    const auto lasso = ToolbarSlot::of_tool(T::Lasso);
    // A single-tool slot acts as a toggle: off when its tool is current, on otherwise.
    EXPECT_EQ(next_tool_in_group(lasso, T::Lasso, remembered, true, T::Edit), T::Edit);
    EXPECT_EQ(next_tool_in_group(lasso, T::Pen, remembered, true, T::Edit), T::Lasso);
}

TEST(ToolGroups, ShownGroupToolPrefersCurrentThenMemory) {
    auto remembered = no_group_tools();
    // With an empty memory the first member is shown. Below, a remembered tool beats that, and a
    // current tool inside the group beats the memory, unless it is a SmartMosaic that the flag
    // rules out.
    EXPECT_EQ(shown_group_tool(G::Markup, T::Rectangle, remembered, true), T::Pen);
    remembered[2] = static_cast<std::uint8_t>(T::Spotlight);
    EXPECT_EQ(shown_group_tool(G::Markup, T::Rectangle, remembered, true), T::Spotlight);
    EXPECT_EQ(shown_group_tool(G::Markup, T::Highlighter, remembered, true), T::Highlighter);
    EXPECT_EQ(shown_group_tool(G::Redact, T::SmartMosaic, remembered, false), T::Mosaic);
}

TEST(ToolGroups, DigitKeysInAPinEditIndexTheConfiguredTools) {
    const std::vector tools{T::Rectangle, T::Arrow, T::Pen, T::Text};
    const DigitKeyModifiers none;
    // Digits count from 1, so "2" picks tools[1], Arrow; "3" picks Pen, which is already current
    // and so turns off to Edit. "5" is past the four tools and changes nothing. The outcomes
    // differ on purpose: availability 0 or a key repeat gives unchanged, while availability 2, a
    // modifier or a key that is not one digit gives not_handled.
    const struct {
        std::string_view key;
        DigitKeyModifiers modifiers;
        bool repeat;
        std::uint8_t availability;
        Tool current;
        DigitKeyResult expected;
    } cases[] = {
        {"0", none, false, 1, T::Pen, {DigitKeyOutcome::tool, T::Edit}},
        {"5", none, false, 1, T::Pen, {DigitKeyOutcome::unchanged}},
        {"2", none, false, 1, T::Pen, {DigitKeyOutcome::tool, T::Arrow}},
        {"3", none, false, 1, T::Pen, {DigitKeyOutcome::tool, T::Edit}},
        {"2", {.shift = true}, false, 1, T::Pen, {DigitKeyOutcome::not_handled}},
        {"2", none, false, 2, T::Pen, {DigitKeyOutcome::not_handled}},
        {"2", none, false, 0, T::Pen, {DigitKeyOutcome::unchanged}},
        {"2", none, true, 1, T::Pen, {DigitKeyOutcome::unchanged}},
        {"a", none, false, 1, T::Pen, {DigitKeyOutcome::not_handled}},
        {"12", none, false, 1, T::Pen, {DigitKeyOutcome::not_handled}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tool_for_digit_key(c.key, c.modifiers, c.repeat, c.availability, tools, c.current), c.expected)
            << c.key;
}

TEST(ToolGroups, EntryIdsAndLabels) {
    // Separators differ between ids, and SmartMosaic's shares no word with its tool beyond
    // "smart", so they need exact strings.
    EXPECT_EQ(toolbar_entry_label(T::PixelEraser).id, "pixel-eraser");
    EXPECT_EQ(toolbar_entry_label(T::HighlighterRect).id, "highlighter_rect");
    EXPECT_EQ(toolbar_entry_label(T::SmartMosaic).id, "smart-regions");
    EXPECT_EQ(toolbar_entry_text(T::Serial).en, "Number");
    EXPECT_EQ(tool_label_with_detail("Pen", std::nullopt), "Pen");
    EXPECT_EQ(tool_label_with_detail("Pen", "2"), "Pen · 2");
}

}  // namespace
}  // namespace brivanta::toolbar
