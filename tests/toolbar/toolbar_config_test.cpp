/*
 * Checks edits to the toolbar's tool list and how they are saved. The list stays a flat, ordered
 * vector of tools; slots are a view of it, in which a group slot stands for its members, so
 * adding, moving or removing a slot is translated into changes to that vector. ToolbarSettings
 * wraps such edits with a save callback and puts the old layout back when saving fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_data_dir.hpp"
#include "toolbar/toolbar_config.hpp"

namespace brivanta::toolbar {
namespace {

using T = Tool;
using G = ToolGroup;

ToolbarSlot tool(Tool t) { return ToolbarSlot::of_tool(t); }
ToolbarSlot group(ToolGroup g) { return ToolbarSlot::of_group(g); }

TEST(ToolbarConfig, AddingAndRemovingWholeSlots) {
    ToolbarConfig config{{T::Ellipse, T::Arrow}, true};
    // Ellipse already represents Shapes, so the group counts as present and Rectangle is not
    // added.
    add_toolbar_slot(config, group(G::Shapes));
    EXPECT_EQ(config.tools, (std::vector{T::Ellipse, T::Arrow}));
    ToolbarConfig empty{{T::Arrow}, true};
    // With no member present, a group is added through a single tool, Rectangle, not its full
    // membership.
    add_toolbar_slot(empty, group(G::Shapes));
    EXPECT_EQ(empty.tools, (std::vector{T::Arrow, T::Rectangle}));

    ToolbarConfig marked{{T::Highlighter, T::Rectangle, T::Pen, T::Spotlight, T::HighlighterRect, T::Lasso}, true};
    // The markup tools are scattered through the list; they go together, and the two others keep
    // their order.
    remove_toolbar_slot(marked, group(G::Markup));
    EXPECT_EQ(marked.tools, (std::vector{T::Rectangle, T::Lasso}));
}

TEST(ToolbarConfig, MovingASlotLandsAfterForwardAndBeforeBackward) {
    const std::vector abcd{T::Rectangle, T::Arrow, T::Pen, T::Text};  // A B C D, ungrouped
    const struct {
        // In both cases the dragged tool ends at the target's old index: Rectangle goes from 0 to
        // Pen's 2, Text from 3 to Arrow's 1.
        ToolbarSlot dragged, target;
        std::vector<Tool> expected;
    } cases[] = {
        {tool(T::Rectangle), tool(T::Pen), {T::Arrow, T::Pen, T::Rectangle, T::Text}},
        {tool(T::Text), tool(T::Arrow), {T::Rectangle, T::Text, T::Arrow, T::Pen}},
    };
    for (const auto& c : cases) {
        ToolbarConfig config{abcd, false};
        move_toolbar_slot(config, c.dragged, c.target);
        EXPECT_EQ(config.tools, c.expected);
    }
    ToolbarConfig abc{{T::Rectangle, T::Arrow, T::Pen}, false};
    // Lasso is not in the list yet, so the move inserts it before the target; with a target that
    // is missing too, as Blur below, it goes to the end.
    move_toolbar_slot(abc, tool(T::Lasso), tool(T::Arrow));
    EXPECT_EQ(abc.tools, (std::vector{T::Rectangle, T::Lasso, T::Arrow, T::Pen}));
    ToolbarConfig off{{T::Rectangle, T::Arrow, T::Pen}, false};
    move_toolbar_slot(off, tool(T::Lasso), tool(T::Blur));
    EXPECT_EQ(off.tools, (std::vector{T::Rectangle, T::Arrow, T::Pen, T::Lasso}));

    // A group moves with all its members, each in its previous relative order.
    ToolbarConfig grouped{{T::Ellipse, T::Arrow, T::Rectangle, T::Pen}, true};
    // Shapes begins at Ellipse, ahead of Pen, so this counts as a forward move and both shapes
    // land after Pen.
    move_toolbar_slot(grouped, group(G::Shapes), group(G::Markup));
    EXPECT_EQ(grouped.tools, (std::vector{T::Arrow, T::Pen, T::Ellipse, T::Rectangle}));
}

TEST(ToolbarConfig, AvailableSlotsFollowGrouping) {
    // One member is enough to mark a group as used, which leaves the ungrouped Lasso as the sole
    // slot on offer.
    ToolbarConfig config{{T::Rectangle, T::Arrow, T::Pen, T::Text, T::Ellipse, T::Mosaic, T::PixelEraser}, true};
    EXPECT_EQ(available_toolbar_slots(config), (std::vector{tool(T::Lasso)}));
    config.tools = {T::Star, T::Lasso};
    EXPECT_EQ(available_toolbar_slots(config),
              (std::vector{group(G::Lines), group(G::Markup), group(G::Text), group(G::Redact), group(G::Erasers)}));
    config.grouped = false;
    const auto available = available_toolbar_slots(config);
    EXPECT_EQ(available.size(), 20u);
    EXPECT_EQ(available.front(), tool(T::Rectangle));
}

TEST(ToolbarSettings, EveryChangeSavesOrRollsBack) {
    bool fail = false;
    std::vector<ToolbarConfig> saved;
    // The flag is captured by reference, so one settings object can meet both a working and a
    // failing save.
    ToolbarSettings settings({{T::Pen, T::Arrow}, true}, [&](const ToolbarConfig& c) -> core::Result<void> {
        if (fail) return core::Error::io({"磁盘已满", "disk full"});
        saved.push_back(c);
        return {};
    });
    settings.add_slot_and_save(tool(T::Lasso));
    EXPECT_EQ(settings.config().tools, (std::vector{T::Pen, T::Arrow, T::Lasso}));
    EXPECT_EQ(settings.status().en, "Toolbar saved. New captures and reopened pin toolbars use the same layout.");
    settings.set_grouped_and_save(true);  // unchanged: nothing saved
    EXPECT_EQ(saved.size(), 1u);

    fail = true;
    settings.restore_default_toolbar();
    // The failed restore leaves the layout with Lasso from the last good save, and the status
    // carries the error text in both languages.
    EXPECT_EQ(settings.config().tools, (std::vector{T::Pen, T::Arrow, T::Lasso}));
    EXPECT_EQ(settings.status().en, "Toolbar not saved; keeping the previous layout: disk full");
    EXPECT_EQ(settings.status().zh, "工具栏未保存，保留原配置：磁盘已满");

    fail = false;
    settings.restore_default_toolbar();
    EXPECT_EQ(settings.config(), default_toolbar_config());
    EXPECT_TRUE(settings.status().en.starts_with("Toolbar restored to defaults: grouped"));
}

TEST(ToolbarSettings, SavedFileLoadsBackCleaned) {
    testing::TempDataDir dir;
    const ToolbarConfig config{{T::Lasso, T::Pen, T::Crop, T::Pen, T::SmartMosaic}, false};
    ASSERT_TRUE(save_toolbar_config(dir.path(), config));
    // Crop, SmartMosaic and the second Pen are gone after the round trip, and the remaining tools
    // keep their order.
    EXPECT_EQ(load_toolbar_config(dir.path()), (ToolbarConfig{{T::Lasso, T::Pen}, false}));
}

}  // namespace
}  // namespace brivanta::toolbar
