/*
 * Checks the editor's text editing from opening a box to committing it. An edit opens with
 * editor_begin_text_edit, lives in editor.text_edit while its text is replaced, and reaches the
 * document only through editor_commit_text_edit. On the way auto_width decides whether a box hugs
 * its text or keeps its width. Measurements come from annotation_bounds on the object being
 * edited, or on the document entry once committed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/object_geometry.hpp"
#include "editor_fixture.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

// Text boxes are sized by laying their text out, which needs the font database.
class EditorTextTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so Qt is up before any box is laid out.
    static void SetUpTestSuite() { brivanta::testing::start_offscreen_qt(); }
};

TEST_F(EditorTextTest, NewTextBoxesStartAtThePressAndGrowWithTheirText) {
    for (const bool background : {false, true}) {
        AnnotationEditor editor = canvas_editor();
        editor.tool = Tool::Text;
        editor.working_style.text.background = background;
        editor_begin_text_edit(editor, false, 0, {100, 200});
        ASSERT_TRUE(editor.text_edit.has_value());
        // An empty box is 1 wide. A background adds 4 on each side, so the left edge moves from
        // 100 to 96 and the width becomes 1 + 2 * 4 = 9. The press marks the vertical middle of
        // the box, not its top.
        const Rect empty = annotation_bounds(editor.text_edit->object);
        EXPECT_EQ(empty.x, background ? 96.0F : 100.0F);
        EXPECT_EQ(empty.width, background ? 9.0F : 1.0F);
        EXPECT_NEAR(empty.y + empty.height * 0.5F, 200.0F, 0.01);
        EXPECT_TRUE(editor.auto_width);

        editor_replace_edit_text(editor, "Hello there");
        const Rect typed = annotation_bounds(editor.text_edit->object);
        EXPECT_GT(typed.width, 40.0F);
        EXPECT_EQ(typed.x, empty.x);
    }
}

TEST_F(EditorTextTest, UserSizedBoxesKeepTheirWidth) {
    AnnotationEditor editor = canvas_editor();
    // The corners give a box 400 - 10 = 390 wide and 50 high. Reopening it leaves auto_width off,
    // so the second line may only add height.
    AnnotationObject text = box_object(Tool::Text, {10, 10}, {400, 60});
    text.text = "short";
    const ObjectId id = editor_insert_object(editor, text);
    editor_begin_text_edit(editor, true, id, {10, 10});
    ASSERT_TRUE(editor.text_edit.has_value());
    EXPECT_FALSE(editor.auto_width);
    editor_replace_edit_text(editor, "short\nand a second line");
    const Rect box = annotation_bounds(editor.text_edit->object);
    EXPECT_EQ(box.width, 390.0F);
    EXPECT_GT(box.height, 50.0F);
}

TEST_F(EditorTextTest, TurnedBoxesStayInPlaceWhileTheyGrow) {
    AnnotationEditor editor = canvas_editor();
    AnnotationObject text = box_object(Tool::Text, {100, 100}, {101, 120});
    text.text = "a";
    text.rotation = 40;
    const ObjectId id = editor_insert_object(editor, text);
    editor_begin_text_edit(editor, true, id, {100, 100});
    // Switched on by hand and refitted first, so that the reference corner is taken from a box
    // that already hugs "a".
    editor.auto_width = true;
    editor_refit_text_edit(editor);
    const auto corner = [&] {
        const AnnotationObject& object = editor.text_edit->object;
        const Rect box = annotation_bounds(object);
        // Passes the unturned top left corner through the object's rotation, which gives the place
        // where it appears on the canvas; box.x and box.y alone would miss a shift caused by the
        // turn.
        return annotation_rotate_point(object, {box.x, box.y});
    };
    const Point before = corner();
    editor_replace_edit_text(editor, "a much longer line of text");
    const Point after = corner();
    EXPECT_NEAR(after.x, before.x, 0.05);
    EXPECT_NEAR(after.y, before.y, 0.05);
}

TEST_F(EditorTextTest, OpeningNeedsTheObjectInScopeAndNoPendingFill) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{3}, {3}, {}});
    editor.group_path = {3};
    // This 3 is an object id, while the 3 in group_path is a group. The third object was added
    // with an empty path, so it lies outside the entered group.
    editor_begin_text_edit(editor, true, 3, {0, 0});
    EXPECT_FALSE(editor.text_edit.has_value());

    editor.tool = Tool::Watermark;
    editor_begin_text_edit(editor, false, 0, {20, 30});
    ASSERT_TRUE(editor.text_edit.has_value());
    // A new watermark box spans 300 by 60 from the press: 20 + 300 = 320 and 30 + 60 = 90.
    EXPECT_EQ(editor.text_edit->object.points[1], (Point{320, 90}));

    // While a fill is computed the edit neither opens nor closes.
    AnnotationObject fill = new_annotation_object(Tool::LocalFill, {10, 10}, {});
    editor.gesture = DrawGesture{fill};
    // The call returns with the edit still open, so a caller that needs it closed has to look at
    // text_edit afterwards.
    editor_commit_text_edit(editor);
    EXPECT_TRUE(editor.text_edit.has_value());
}

TEST_F(EditorTextTest, FontChangesRefitBoxesThatHugTheirText) {
    AnnotationEditor editor = canvas_editor();
    editor.tool = Tool::Text;
    editor_begin_text_edit(editor, false, 0, {50, 50});
    editor_replace_edit_text(editor, "Sized");
    editor_commit_text_edit(editor);
    ASSERT_EQ(editor.document.entries.size(), 1u);
    const Rect small = annotation_bounds(editor.document.entries[0].object);

    editor.tool = Tool::Edit;
    AnnotationStyle bigger = editor.working_style;
    bigger.font_size = editor.working_style.font_size * 2;
    editor_apply_style(editor, bigger);
    const Rect large = annotation_bounds(editor.document.entries[0].object);
    EXPECT_GT(large.width, small.width * 1.5F);
    EXPECT_GT(large.height, small.height * 1.5F);
    // One step for the committed box and one for the style change; the refit belongs to the latter
    // and adds no step of its own.
    EXPECT_EQ(editor.document.undo_stack.size(), 2u);
}

} // namespace
} // namespace brivanta::annotation
