#include <gtest/gtest.h>

#include "recording_window/recording_markup_editor.hpp"

namespace brivanta::recording_window {
namespace {

using P = core::Point<std::int32_t>;

void drag(RecordingMarkupEditor& editor, P from, P to) {
    editor.press(from);
    editor.move({(from.x + to.x) / 2, (from.y + to.y) / 2});
    editor.release(to);
}

TEST(RecordingMarkupEditor, EachToolDrawsItsKindOfMarkInItsOwnStyle) {
    struct Case {
        MarkupTool tool;
        MarkKind kind;
        std::uint32_t colour;
        std::int32_t width;
    };
    // The highlighter starts broad and faint, the others narrow and opaque.
    const Case cases[] = {
        {MarkupTool::rectangle, MarkKind::rectangle, 0xFFFF4B5C, 4},
        {MarkupTool::arrow, MarkKind::arrow, 0xFFFF4B5C, 4},
        {MarkupTool::pen, MarkKind::pen, 0xFFFF4B5C, 4},
        {MarkupTool::highlighter, MarkKind::highlighter, 0x59FFD54F, 14},
    };
    for (const auto& c : cases) {
        RecordingMarkupEditor editor;
        editor.select_tool(c.tool);
        drag(editor, {10, 20}, {70, 45});
        ASSERT_EQ(editor.count(), 1u);
        const MarkupMark mark = editor.marks().front();
        EXPECT_EQ(mark.kind, c.kind);
        EXPECT_EQ(mark.colour, c.colour);
        EXPECT_EQ(mark.width, c.width);
        EXPECT_EQ(mark.points.front(), (P{10, 20}));
        EXPECT_EQ(mark.points.back(), (P{70, 45}));
        // A stroke keeps every sample; a rectangle or an arrow only its two ends.
        EXPECT_EQ(mark.points.size(), c.kind == MarkKind::pen || c.kind == MarkKind::highlighter ? 3u : 2u);
    }
}

TEST(RecordingMarkupEditor, TheMarkBeingDrawnIsPaintedButNotCountedUntilReleased) {
    RecordingMarkupEditor editor;
    editor.press({5, 5});
    editor.move({30, 18});
    EXPECT_EQ(editor.count(), 0u);
    ASSERT_EQ(editor.marks().size(), 1u);
    EXPECT_FALSE(editor.style());  // no restyling in the middle of a gesture
    editor.finish_gesture();       // drawing ends here: the rectangle is kept as it stands
    ASSERT_EQ(editor.count(), 1u);
    EXPECT_EQ(editor.marks().front().points.back(), (P{30, 18}));
    EXPECT_TRUE(editor.can_undo());
}

TEST(RecordingMarkupEditor, AnArrowWithoutLengthIsNotKept) {
    RecordingMarkupEditor editor;
    editor.select_tool(MarkupTool::arrow);
    editor.press({40, 40});
    editor.release({40, 40});
    EXPECT_EQ(editor.count(), 0u);
    EXPECT_FALSE(editor.can_undo());
}

TEST(RecordingMarkupEditor, EditPicksTheTopmostMarkUnderThePointerAndMovesItAsOneUndoStep) {
    RecordingMarkupEditor editor;
    drag(editor, {10, 10}, {60, 40});  // a rectangle
    editor.select_tool(MarkupTool::pen);
    drag(editor, {0, 25}, {100, 25});  // a stroke across its left edge
    editor.select_tool(MarkupTool::edit);
    EXPECT_FALSE(editor.style());  // nothing selected: no style to change
    // On the rectangle's top edge, away from the stroke.
    editor.press({30, 11});
    ASSERT_EQ(editor.selected(), 0u);
    editor.move({33, 15});
    editor.release({37, 19});
    ASSERT_TRUE(editor.style());
    EXPECT_EQ(editor.style()->tool, MarkupTool::rectangle);
    EXPECT_EQ(editor.marks()[0].points.front(), (P{17, 18}));
    EXPECT_EQ(editor.marks()[0].points.back(), (P{67, 48}));
    EXPECT_EQ(editor.marks()[1].points.front(), (P{0, 25}));  // the stroke stayed
    // Where both lie, the stroke drawn later wins.
    editor.press({17, 25});
    editor.release({17, 25});
    EXPECT_EQ(editor.selected(), 1u);
    // Inside the rectangle's outline is no mark.
    editor.press({40, 35});
    EXPECT_FALSE(editor.selected());
    editor.run(MarkupCommand::undo);
    EXPECT_EQ(editor.marks()[0].points.front(), (P{10, 10}));
    editor.run(MarkupCommand::redo);
    EXPECT_EQ(editor.marks()[0].points.front(), (P{17, 18}));
}

TEST(RecordingMarkupEditor, DeleteTakesTheSelectedMarkAndClearTakesAllEachUndoable) {
    RecordingMarkupEditor editor;
    drag(editor, {10, 10}, {60, 40});
    drag(editor, {100, 10}, {160, 40});
    editor.select_tool(MarkupTool::edit);
    EXPECT_FALSE(editor.command_enabled(MarkupCommand::delete_selected));
    editor.press({100, 20});
    editor.release({100, 20});
    ASSERT_TRUE(editor.command_enabled(MarkupCommand::delete_selected));
    editor.run(MarkupCommand::delete_selected);
    ASSERT_EQ(editor.count(), 1u);
    EXPECT_EQ(editor.marks()[0].points.front(), (P{10, 10}));
    EXPECT_FALSE(editor.has_selection());
    editor.run(MarkupCommand::clear);
    EXPECT_EQ(editor.count(), 0u);
    EXPECT_FALSE(editor.command_enabled(MarkupCommand::clear));
    editor.run(MarkupCommand::undo);
    EXPECT_EQ(editor.count(), 1u);
    editor.run(MarkupCommand::undo);
    EXPECT_EQ(editor.count(), 2u);
    // A new mark after an undo leaves nothing to redo.
    EXPECT_TRUE(editor.can_redo());
    editor.select_tool(MarkupTool::rectangle);
    drag(editor, {5, 60}, {30, 80});
    EXPECT_FALSE(editor.can_redo());
    EXPECT_EQ(editor.count(), 3u);
}

TEST(RecordingMarkupEditor, AStyleChoiceSetsTheToolsOwnStyleOrRestylesTheSelectedMark) {
    RecordingMarkupEditor editor;
    editor.select_tool(MarkupTool::highlighter);
    editor.set_style(*markup_style_choice_of("ann-width-3"));    // a highlighter's 28
    editor.set_style(*markup_style_choice_of("ann-opacity-0"));  // a highlighter's 20 %
    drag(editor, {10, 30}, {90, 30});
    EXPECT_EQ(editor.marks()[0].width, 28);
    EXPECT_EQ(editor.marks()[0].colour >> 24, 51u);  // 0.2 × 255
    // The pen keeps its own style.
    editor.select_tool(MarkupTool::pen);
    EXPECT_FLOAT_EQ(editor.style()->style.width, 4);
    // In Edit the selected mark takes the choice, as a step that can be undone.
    editor.select_tool(MarkupTool::edit);
    editor.press({50, 30});
    editor.release({50, 30});
    ASSERT_EQ(editor.selected(), 0u);
    EXPECT_EQ(editor.style()->tool, MarkupTool::highlighter);
    editor.set_style(*markup_style_choice_of("ann-swatch-3"));
    editor.set_style(*markup_style_choice_of("ann-width-1"));  // the highlighter's 14, not the pen's 4
    EXPECT_EQ(editor.marks()[0].colour, 0x334F9CFFu);
    EXPECT_EQ(editor.marks()[0].width, 14);
    editor.run(MarkupCommand::undo);
    editor.run(MarkupCommand::undo);
    EXPECT_EQ(editor.marks()[0].colour, 0x33FFD54Fu);
    EXPECT_EQ(editor.marks()[0].width, 28);
}

TEST(RecordingMarkupEditor, IdsNameTheirToolsAndCommandsAndNothingElse) {
    EXPECT_EQ(markup_tool_of("ann-select"), MarkupTool::edit);
    EXPECT_EQ(markup_tool_of("ann-highlight"), MarkupTool::highlighter);
    EXPECT_EQ(markup_command_of("ann-redo"), MarkupCommand::redo);
    EXPECT_EQ(markup_command_of("ann-delete"), MarkupCommand::delete_selected);
    for (const char* id : {"ann-style", "ann-done", "ann-rect-1", "ann-undo "}) {
        EXPECT_FALSE(markup_tool_of(id)) << id;
        EXPECT_FALSE(markup_command_of(id)) << id;
    }
}

}  // namespace
}  // namespace brivanta::recording_window
