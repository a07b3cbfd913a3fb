/*
 * Checks the self-test probes against an editor in a known state. A probe compares the editor with
 * a record taken earlier and returns nothing when it is satisfied, or a message describing the
 * failure. The tests therefore drive most probes both ways, since one that could not fail would
 * prove nothing. Records have to be taken before the action they are meant to judge.
 */
#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/selftest_probes.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/editor/tool_memory.hpp"
#include "annotation/object_geometry.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

TEST(SelftestProbes, GroupMovesAndCopiesAreCheckedAgainstTheirRecords) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{1}, {1}});
    editor.tool = Tool::Edit;
    editor_select_in_scope(editor, 1);
    // The bounds are recorded before the nudge; afterwards the probe can only measure the move
    // against them.
    std::vector<RecordedBounds> before;
    for (const DocumentEntry& entry : editor.document.entries)
        before.push_back({entry.id, annotation_rotated_bounds(entry.object)});
    editor_nudge_selection(editor, 20, 30);
    EXPECT_EQ(probe_group_click_move(editor, before, 20, 30), std::nullopt);
    // The group really moved by 30, so claiming 31 must be reported. An error of one pixel is not
    // tolerated.
    EXPECT_EQ(probe_group_click_move(editor, before, 20, 31), std::optional<std::string>("组合移动没有保留成员间距"));
    editor_duplicate_selection(editor);
    // Duplicating leaves the copies selected, so the probe passes. Selecting the original again
    // makes the same call fail.
    EXPECT_EQ(probe_group_copy(editor, 1), std::nullopt);
    editor_select_in_scope(editor, 1);
    EXPECT_EQ(probe_group_copy(editor, 1), std::optional<std::string>("复制组合混入了原组合"));
}

TEST(SelftestProbes, TheNextStrokeLeavesObjectsHistoryAndShapeAlone) {
    AnnotationEditor editor = editor_with_tool(Tool::Highlighter);
    editor_set_highlighter_shape(editor, HighlighterShape::Line);
    AnnotationObject line = new_annotation_object(Tool::Highlighter, {20, 20}, editor.working_style);
    // The second point gives the line its length of 100; the new object starts with the one at
    // (20, 20).
    line.points.push_back({120, 20});
    editor.selected = editor_insert_object(editor, line);
    // Used for several calls below, so it keeps standing for the state before the shape switch.
    const StrokeRecord before = record_strokes(editor);
    const std::optional<std::string> failed("切下一笔手绘修改了选中拉线/历史");
    EXPECT_EQ(probe_next_stroke(editor, before), failed);  // still drawing lines

    editor_set_highlighter_shape(editor, HighlighterShape::Freehand);
    EXPECT_EQ(probe_next_stroke(editor, before), std::nullopt);

    // The shape switch must not have reached the selected line, nor any step of the history.
    editor_apply_color(editor, 0x00FF00);
    // The colour does reach the selected line, unlike the shape switch, so the old record no
    // longer fits.
    EXPECT_EQ(probe_next_stroke(editor, before), failed);
    editor_undo(editor);
    EXPECT_EQ(probe_next_stroke(editor, before), failed);  // the revision moved
    // A fresh record passes, so the failure above came from the outdated record and not from the
    // editor's state.
    EXPECT_EQ(probe_next_stroke(editor, record_strokes(editor)), std::nullopt);
}

TEST(SelftestProbes, ClearStartsTheTextScenarioOver) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(10));
    editor.group_path = {3};
    selftest_clear_for_text(editor);
    EXPECT_TRUE(editor.document.entries.empty());
    // Clearing also empties the history, so the removed rectangle cannot be brought back by undo.
    EXPECT_TRUE(editor.document.undo_stack.empty());
    EXPECT_TRUE(editor.group_path.empty());
    EXPECT_EQ(editor.tool, Tool::Text);
    EXPECT_EQ(editor.working_style.color, 0x202020u);
    EXPECT_EQ(probe_history_emptied(editor, "x"), std::nullopt);
}

TEST(SelftestProbes, TheDartArrowKeepsOnlyItsEndHead) {
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, Tool::Arrow);
    // Switched on beforehand, like dashed below, so that the dart's turning them off can be
    // observed.
    editor.working_style.arrow_start = true;
    editor.working_style.dashed = true;
    apply_arrow_kind(editor, ArrowHead::Dart);
    EXPECT_EQ(editor.working_style.arrow_head, ArrowHead::Dart);
    EXPECT_FALSE(editor.working_style.arrow_start);
    EXPECT_TRUE(editor.working_style.arrow_end);
    EXPECT_FALSE(editor.working_style.dashed);
    toggle_text_decoration(editor, true);
    EXPECT_TRUE(editor.working_style.text.outline);
}

} // namespace
} // namespace brivanta::annotation
