/*
 * Sets a finished gesture on an editor by hand, commits it and checks what reaches the document,
 * the selection or the area. Moves, erasures and fills alter the document through its history,
 * while marquee and area drags alter editor state. Further cases check the capture window's own
 * tests, which read the same editor's gesture, crop and area before allowing an action.
 */
#include <gtest/gtest.h>

#include "capture_window/editor_checks.hpp"
#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/history.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

TEST(EditorCommit, ErasingAndTransformingAreOneStepEach) {
    AnnotationEditor editor = canvas_editor();
    for (const float x : {0.0F, 100.0F, 200.0F})
        editor_insert_object(editor, rectangle_at(x));
    const std::size_t steps = editor.document.undo_stack.size();

    editor.multi_selection = {1, 2, 3};
    const std::vector<SelectionItem> start = editor_selected_objects(editor);
    TransformGesture move{start, start, {0, 0}, {20, 0}, MoveTransform{}};
    // The copies begin equal to the start and are moved here by current minus press, 20 to the
    // right. The commit then writes all three in one step, taking object 3 from x 200 to 220.
    apply_selection_transform(move.start, move.copies, move.press, move.current, move.transform);
    editor.gesture = move;
    ASSERT_TRUE(editor_commit_gesture(editor));
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 1);
    EXPECT_EQ(editor.document.entries[2].object.points[0].x, 220.0F);
    ASSERT_TRUE(document_undo(editor.document));
    EXPECT_EQ(editor.document.entries[2].object.points[0].x, 200.0F);

    // Id 99 matches no object and is passed over; the commit still succeeds for 1 and 3.
    editor.gesture = EraseGesture{{1, 3, 99}};
    ASSERT_TRUE(editor_commit_gesture(editor));
    EXPECT_EQ(document_ids(editor), (std::vector<ObjectId>{2}));
    // The selection is empty although object 2 survives the erasure.
    EXPECT_TRUE(editor_selection_ids(editor).empty());
    ASSERT_TRUE(document_undo(editor.document));
    EXPECT_EQ(document_ids(editor), (std::vector<ObjectId>{1, 2, 3}));
}

TEST(EditorCommit, MarqueeSelectsWholeUnitsTouchingIt) {
    AnnotationEditor editor = canvas_editor();
    add_grouped(editor, {{}, {4}, {4}, {}});
    // The watermark spans the whole canvas, yet it must not join the selection.
    editor.document.entries[3].object = box_object(Tool::Watermark, {0, 0}, {800, 600});
    // Object 1 spans x 50 to 90; object 2 (grouped with 3) x 100 to 140.
    editor.gesture = MarqueeGesture{{90, 0}, {100, 10}};
    const std::size_t steps = editor.document.undo_stack.size();
    ASSERT_TRUE(editor_commit_gesture(editor));
    // The marquee touches the right edge of 1 and the left edge of 2, and touching counts. Object
    // 3 comes in through group 4 and, as the last id, becomes the primary selection; no history
    // step is made.
    EXPECT_EQ(editor_selection_ids(editor), (std::vector<ObjectId>{1, 2, 3}));
    EXPECT_EQ(editor.selected, std::optional<ObjectId>(3));
    EXPECT_EQ(editor.document.undo_stack.size(), steps);
}

TEST(EditorCommit, AreaDragsKeepOnlyUsableAreas) {
    struct Case {
        EditorRect dragged;
        EditorRect kept;
    };
    const EditorRect start{10, 10, 100, 100};
    // A refused drag falls back to the start area: the second case has no size, the third ends at
    // 700 + 101 = 801 on a canvas 800 wide, and the fourth starts at -1.
    const Case cases[] = {
        {{20, 20, 50, 50}, {20, 20, 50, 50}},
        {{20, 20, 0, 0}, start},
        {{700, 500, 101, 100}, start},
        {{-1, 0, 10, 10}, start},
    };
    for (const Case& c : cases) {
        AnnotationEditor editor = canvas_editor();
        editor.area = c.dragged;
        editor.lasso_result =
            *annotation::build_lasso_mask(std::vector<Point>{{0, 0}, {9, 0}, {0, 9}});
        editor.gesture = AreaDragGesture{start, AreaDragMode::New, 0, {}};
        ASSERT_TRUE(editor_commit_gesture(editor));
        EXPECT_EQ(editor.area, std::optional<EditorRect>(c.kept));
        // An accepted new area discards the lasso result, while a refused one leaves it in place.
        EXPECT_EQ(editor.lasso_result.has_value(), c.kept == start);
    }
}

TEST(EditorCommit, CaptureChecksConsultTheEditor) {
    AnnotationEditor editor = canvas_editor();
    EXPECT_TRUE(capture_window::capture_pointer_action_allowed({0b1010, 0b1010}, editor));
    EXPECT_FALSE(capture_window::capture_pointer_action_allowed({0b1010, 0b1011}, editor));
    // The crop ends at 801, past the canvas, and this alone blocks the action.
    editor.crop_rect = image::PixelRect{700, 0, 101, 10};
    EXPECT_FALSE(capture_window::capture_pointer_action_allowed({}, editor));

    capture_window::SpaceToggleState window;
    window.enabled = true;
    EXPECT_FALSE(capture_window::capture_space_toggle(window, editor, "space", {.shift = true}));
    EXPECT_TRUE(capture_window::capture_space_toggle(window, editor, "space", {}));
    EXPECT_TRUE(window.space);
    editor.gesture = DrawGesture{rectangle_at(0)};
    EXPECT_FALSE(capture_window::capture_space_toggle(window, editor, "space", {}));
    editor.gesture = std::monostate{};
    editor.area = EditorRect{700, 0, 101, 10};
    EXPECT_FALSE(capture_window::capture_space_toggle(window, editor, "space", {}));
    // Both refusals, during a drawing and with an area past the canvas, leave the toggle as it
    // was.
    EXPECT_TRUE(window.space);

    capture_window::FinishPreviewState finish;
    finish.hovered_preset = 2;
    finish.current_preset = 1;
    finish.hovered_style.corner = 1;
    finish.current_style.corner_radius = 500;
    // A hovered preset that differs from the current one supplies the previewed style.
    EXPECT_EQ(capture_window::finish_preset_preview_style(finish, editor).corner, 1);
    finish.hovered_preset = capture_window::FinishPreviewState::kNoHover;
    // Without a hover the current style is used with its radius of 500 limited to 60; during a
    // lasso gesture the result is 12.
    EXPECT_EQ(capture_window::finish_preset_preview_style(finish, editor).corner_radius, 60.0F);
    editor.gesture = LassoGesture{};
    EXPECT_EQ(capture_window::finish_preset_preview_style(finish, editor).corner_radius, 12.0F);
}

// A LocalFill waits for its fill: the commit refuses until the computed object is handed back,
// and a hand-back for an object that changed meanwhile is refused.
TEST(EditorCommit, ALocalFillCommitsOnlyAfterItsFillWasHandedBack) {
    AnnotationEditor editor = canvas_editor();
    auto stroke = new_annotation_object(Tool::LocalFill, {10, 10}, editor.working_style);
    annotation_push_point(stroke, {30, 12});
    editor.gesture = DrawGesture{stroke, false};
    EXPECT_FALSE(editor_commit_gesture(editor));
    // The refused commit keeps the gesture, so the stroke can still be fetched for filling.
    const auto pending = editor_pending_local_fill(editor);
    ASSERT_TRUE(pending);

    auto moved_on = *pending;
    // The extra point makes this object differ from the one in the gesture, so the hand-back is
    // refused and the fill stays pending.
    annotation_push_point(moved_on, {40, 14});
    EXPECT_FALSE(editor_replace_pending_local_fill(editor, moved_on, moved_on));
    EXPECT_TRUE(editor_pending_local_fill(editor));

    // Handing back the object that is still in the gesture ends the wait, even with its content
    // unchanged, and the commit then goes through.
    EXPECT_TRUE(editor_replace_pending_local_fill(editor, *pending, *pending));
    EXPECT_FALSE(editor_pending_local_fill(editor));
    ASSERT_TRUE(editor_commit_gesture(editor));
    ASSERT_EQ(editor.document.entries.size(), 1u);
    EXPECT_EQ(editor.document.entries[0].object.tool, Tool::LocalFill);
}

} // namespace
} // namespace brivanta::annotation
