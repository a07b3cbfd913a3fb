/*
 * Checks the conversion from the annotation model to the records that get stored. One entry
 * becomes one wire object with its enum values as strings, and a whole history state becomes a
 * wire history whose version depends on what its commands contain. The history conversion can
 * fail, so it returns a result that may hold an error.
 */
#include <gtest/gtest.h>

#include <memory>

#include "pin/document_wire.hpp"
#include "annotation/document_fixtures.hpp"

namespace brivanta::pin {
namespace {

TEST(DocumentWire, ToolNamesCoverEveryTool) {
    // These strings end up in the `tool` field of stored objects, so changing one changes the
    // stored format. Mosaic is not in this table; the object test below checks its name.
    const std::pair<annotation::Tool, std::string_view> cases[] = {
        {annotation::Tool::Crop, "crop"},         {annotation::Tool::Edit, "edit"},         {annotation::Tool::Rectangle, "rectangle"},
        {annotation::Tool::HighlighterRect, "highlighterRect"}, {annotation::Tool::MosaicBrush, "mosaicBrush"}, {annotation::Tool::Eraser, "eraser"},
        {annotation::Tool::PixelEraser, "pixelEraser"}, {annotation::Tool::Lasso, "lasso"}, {annotation::Tool::SmartMosaic, "smartMosaic"},
    };
    for (const auto& [tool, name] : cases) EXPECT_EQ(tool_wire_name(tool), name);
}

TEST(DocumentWire, ObjectsKeepStyleNamesRegionsAndMembership) {
    annotation::AnnotationObject object = annotation::testing::rectangle(0);
    object.tool = annotation::Tool::Mosaic;
    object.style.text.alignment = annotation::TextAlignment::Center;
    object.style.arrow_head = annotation::ArrowHead::Dart;
    object.style.highlighter_blend = annotation::HighlighterBlend::Multiply;
    object.style.highlighter_shape = annotation::HighlighterShape::Line;
    object.style.rectangle_radii = std::array<float, 4>{1, 2, 3, 4};
    object.effect_regions = annotation::EffectRegions{std::make_shared<const std::vector<annotation::RegionRect>>(std::vector<annotation::RegionRect>{{1, 2, 3, 4}}), true};

    // The managed flag leaves the effect regions' struct and becomes a field of its own, while
    // fill regions, set nowhere in this test, must stay absent.
    const pin::WireObject wire = document_entry_to_wire_object({annotation::GroupId{3}, object, {4}, 9});
    EXPECT_EQ(wire.tool, "mosaic");
    EXPECT_EQ(wire.group, std::optional<std::uint64_t>{3});
    EXPECT_EQ(wire.nested_groups, (std::vector<std::uint64_t>{4}));
    EXPECT_EQ(wire.style.alignment, "center");
    EXPECT_EQ(wire.style.arrow_head, "dart");
    EXPECT_EQ(wire.style.highlighter_blend, "multiply");
    EXPECT_EQ(wire.style.highlighter_shape, "line");
    EXPECT_EQ(wire.style.font_name, "Microsoft YaHei UI");
    EXPECT_EQ(wire.style.rectangle_radii, (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(wire.effect_regions, (std::vector<std::array<float, 4>>{{1, 2, 3, 4}}));
    EXPECT_TRUE(wire.effect_managed);
    EXPECT_FALSE(wire.fill_regions);
}

TEST(DocumentWire, HistoryVersionFollowsNestedGroupData) {
    annotation::DocumentHistoryState state;
    state.entries.push_back({std::nullopt, annotation::testing::rectangle(0), {}, 1});
    state.id_clock = 1;
    state.group_clock = 2;
    state.undo_stack.push_back({annotation::OrderCommand{{1}, {1}}});
    EXPECT_EQ(history_state_to_wire(state)->version, 1u);

    const annotation::GroupMembership nested{1, {2}};
    // The nested group appears only in a batch on the redo stack; the live entry has none. Version
    // 2 therefore has to come from a search that covers redo and goes into batches.
    state.redo_stack.push_back({annotation::BatchCommand{{annotation::HistoryCommand{annotation::NestedGroupsCommand{{{1, {}}}, {{1, nested}}}}}}});
    auto history = history_state_to_wire(state);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->version, 2u);
    EXPECT_EQ(history->ids, (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(history->next_group, 2u);

    // The state converted without error just before, so the added clip step is the only reason to
    // fail, and it too sits inside a batch.
    state.undo_stack.push_back({annotation::BatchCommand{{annotation::HistoryCommand{annotation::LongClipCommand{}}}}});
    auto clipped = history_state_to_wire(state);
    ASSERT_FALSE(clipped);
    EXPECT_EQ(clipped.error().message().zh, "当前持久化格式尚不支持长图剪辑历史");
}

}  // namespace
}  // namespace brivanta::pin
