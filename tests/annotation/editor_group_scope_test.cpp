/*
 * Checks how an entered group narrows what the editor works on. Entries are mostly placed with
 * add_grouped, a path or selection is set, and entering, leaving and selection commands are judged
 * by ids, groups and undo steps. A path lists groups from the outermost inwards, and an object is
 * in scope when its own path starts with the entered one. Seen from outside, a group is selected
 * as one unit; once it is entered, an object directly inside it is selected alone.
 */
#include <gtest/gtest.h>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/history.hpp"
#include "annotation/object_groups.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

TEST(EditorGroupScope, ScopeContainsPathsThatStartWithIt) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{1, 2}, {1, 2, 5}, {1}, {1, 3}, {2, 1, 2}});
    editor.group_path = {1, 2};
    ASSERT_EQ(editor_current_scope(editor), (GroupPath{1, 2}));
    // {1} is too short, {1, 3} parts at the second group, and {2, 1, 2} holds the sequence but not
    // at its start.
    const bool expected[] = {true, true, false, false, false};
    for (ObjectId id = 1; id <= 5; ++id)
        EXPECT_EQ(editor_object_in_scope(editor, id), expected[id - 1]) << id;
    EXPECT_FALSE(editor_object_in_scope(editor, 99));

    // Clearing removes only what is in scope. add_grouped records no history, so the one step on
    // the stack is the clearing.
    editor_clear_objects(editor);
    EXPECT_EQ(document_ids(editor), (std::vector<ObjectId>{3, 4, 5}));
    ASSERT_EQ(editor.document.undo_stack.size(), 1u);
    editor_undo(editor);
    EXPECT_EQ(document_ids(editor), (std::vector<ObjectId>{1, 2, 3, 4, 5}));
}

TEST(EditorGroupScope, AnEntryWithoutItsOuterGroupIsReadByItsNestedGroups) {
    DocumentEntry entry;
    entry.nested_groups = {7, 8};  // refused by the restore checks, but must not be read past
    EXPECT_TRUE(object_group_path_starts_with(entry, {}));
    EXPECT_TRUE(object_group_path_starts_with(entry, {7}));
    EXPECT_FALSE(object_group_path_starts_with(entry, {8}));
    // The prefix is longer than the entry's path, so the comparison must fail at the path's end
    // instead of reading on.
    EXPECT_FALSE(object_group_path_starts_with(entry, {7, 8, 9}));
}

TEST(EditorGroupScope, EnteringNeedsOneGroupUnit) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{}, {7}, {7}, {8}});
    editor_select_in_scope(editor, 1);
    EXPECT_FALSE(editor_enter_group(editor)); // a single top-level object

    editor.multi_selection = {2, 4}; // two units
    EXPECT_FALSE(editor_enter_group(editor));

    editor_select_in_scope(editor, 3);
    // Choosing 3 brings in 2 as well, since both belong to group 7.
    ASSERT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{2, 3}));
    const std::uint64_t generation = editor.scope_generation;
    ASSERT_TRUE(editor_enter_group(editor));
    EXPECT_EQ(editor.group_path, (GroupPath{7}));
    // The generation counts changes of scope, one for each level entered or left.
    EXPECT_EQ(editor.scope_generation, generation + 1);
    EXPECT_EQ(editor.selected, std::optional<ObjectId>(3)); // the grouped object stays selected
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{3}));
    EXPECT_EQ(editor.tool, Tool::Edit);
}

TEST(EditorGroupScope, EnteringStoresTheDrawingStyleAndNeedsACalmEditor) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{4}, {4}});
    editor.tool = Tool::Rectangle;
    editor.working_style.color = 0x123456;
    editor.text_edit = TextEdit{false, 0, box_object(Tool::Text, {0, 0}, {10, 10}), false};
    editor_select_in_scope(editor, 1);
    // An open text edit blocks entering, and the refusal has to leave that edit in place.
    EXPECT_FALSE(editor_enter_group(editor));
    EXPECT_TRUE(editor.text_edit.has_value());

    editor.text_edit.reset();
    ASSERT_TRUE(editor_enter_group(editor));
    EXPECT_EQ(editor.tool, Tool::Edit);
    // Entering switches to Edit, so the working style is first filed under the tool being left, or
    // the colour would be lost.
    EXPECT_EQ(editor.tool_styles.at(Tool::Rectangle).color, 0x123456u);
}

TEST(EditorGroupScope, LeavingSelectsTheGroupLeftAsOneUnit) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{1, 2, 3}, {1, 2, 3}, {1, 2}, {1}, {}});
    EXPECT_FALSE(editor_leave_group(editor)); // at the top level

    editor.group_path = {1, 2};
    editor_select_in_scope(editor, 3);
    ASSERT_TRUE(editor_leave_group(editor));
    EXPECT_EQ(editor.group_path, (GroupPath{1}));
    // The paths of 1, 2 and 3 all start with {1, 2}, the group just left, so they form one unit.
    // Id 4 sits beside it in group 1 and stays out.
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{1, 2, 3}));
    EXPECT_EQ(editor.selected, std::optional<ObjectId>(3));

    editor.group_path = {1, 2, 3};
    const std::uint64_t generation = editor.scope_generation;
    ASSERT_TRUE(editor_leave_all_groups(editor));
    EXPECT_TRUE(editor.group_path.empty());
    EXPECT_EQ(editor.scope_generation, generation + 3);
    EXPECT_FALSE(editor_leave_all_groups(editor));
}

TEST(EditorGroupScope, DoubleClickEntersAtTheMemberUnderThePointer) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{6}, {6}, {6}});
    // The arrow crosses rectangle 2, which spans x 100 to 140, so (120, 20) lies on both. The
    // arrow makes the call refuse instead of falling through to the rectangle.
    editor.document.entries[2].object = box_object(Tool::Arrow, {100, 20}, {140, 20});
    editor.tool = Tool::Edit;
    editor_select_in_scope(editor, 1);
    EXPECT_EQ(editor_enter_group_at_point(editor, {120, 20}, 3), std::nullopt); // an arrow
    EXPECT_TRUE(editor.group_path.empty());
    EXPECT_EQ(editor_enter_group_at_point(editor, {500, 500}, 3), std::nullopt); // nothing hit

    // With the arrow moved away, the member under the pointer is entered and selected.
    editor.document.entries[2].object = rectangle_at(600);
    EXPECT_EQ(editor_enter_group_at_point(editor, {120, 25}, 3), std::optional<ObjectId>(2));
    EXPECT_EQ(editor.group_path, (GroupPath{6}));
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{2}));
}

TEST(EditorGroupScope, SelectionCommandsWorkOnWholeUnits) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{2}, {}, {2}, {}});
    editor.tool = Tool::Edit;
    editor_select_in_scope(editor, 1);
    editor_arrange(editor, true);
    // Ids 1 and 3 move to the end together and keep their order, although 2 lay between them.
    EXPECT_EQ(document_ids(editor), (std::vector<ObjectId>{2, 4, 1, 3}));

    const std::vector<ObjectId> copies = editor_duplicate(editor);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NE(editor.document.entries[4].group, std::optional<GroupId>(2)); // a group of its own
    EXPECT_EQ(editor.document.entries[4].group, editor.document.entries[5].group);

    const std::size_t steps = editor.document.undo_stack.size();
    // A turn this small changes nothing worth undoing, so no step is recorded.
    editor_rotate_selection(editor, 0.00005F);
    EXPECT_EQ(editor.document.undo_stack.size(), steps);
    editor_rotate_selection(editor, 90);
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 1);
    // Entries 2 and 3 are the originals, ids 1 and 3, after the rearranging above.
    EXPECT_EQ(editor.document.entries[2].object.rotation, 90.0F);
    EXPECT_EQ(editor.document.entries[3].object.rotation, 90.0F);
    EXPECT_EQ(editor.document.entries[0].object.rotation, 0.0F);
}

TEST(EditorGroupScope, UndoingTheEnteredGroupFallsBackToTheTopLevel) {
    AnnotationEditor editor = canvas_editor();
    editor.tool = Tool::Edit;
    editor_insert_object(editor, rectangle_at(0));
    editor_insert_object(editor, rectangle_at(100));
    editor.multi_selection = {1, 2};
    ASSERT_TRUE(editor_group(editor, true));
    ASSERT_TRUE(editor_enter_group(editor));
    ASSERT_EQ(editor.group_path.size(), 1u);

    // Undoes the grouping on the document itself, so the editor's path still names a group that no
    // entry has. Entering recorded no step, otherwise this call would have undone that instead.
    ASSERT_TRUE(document_undo(editor.document));
    EXPECT_TRUE(editor_current_scope(editor).empty());
    EXPECT_EQ(editor.group_path.size(), 1u); // only the readers resolve it
    EXPECT_FALSE(editor_leave_group(editor));

    // A drawing inside a scope joins the entered group.
    document_redo(editor.document);
    // The redo brought the same group id back, so the stored path resolves again and the new
    // object is placed in it.
    const ObjectId id = editor_insert_object(editor, rectangle_at(200));
    EXPECT_EQ(editor.document.entries.back().group, std::optional<GroupId>(editor.group_path[0]));
    EXPECT_EQ(editor.document.entries.back().id, id);
}

} // namespace
} // namespace brivanta::annotation
