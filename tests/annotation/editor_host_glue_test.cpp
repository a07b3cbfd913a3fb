/*
 * Checks the layer between a host window and the editor: mapping pointer positions, counting
 * clicks, nudging the area, submitting watermark text, feeding a markup layer and finishing
 * point-by-point gestures. The calls take their times, modifiers and flags as arguments, so the
 * tests pass fixed values and need no window or real clock. Results are read from return values
 * and from the editor's gesture, entries and undo stack. Watermark calls also carry an identity
 * taken from the editor's watermark state, which has to be read again once that state has been
 * resynced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "annotation/editor/capture_glue.hpp"
#include "annotation/editor/markup_layer.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/watermark_edit.hpp"
#include "annotation/history.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;
using Clock = std::chrono::steady_clock;

TEST(CaptureGlue, WindowPointsMapThroughScaleAndImageTransform) {
    // 150 % window, image drawn at device (30, 12) at 2 device pixels per image pixel.
    const Point p = window_to_document_point({100, 40}, 1.5F, {30, 12}, 2.0F);
    // Window to device first, then device to image: 100 * 1.5 = 150, less the offset 30 is 120,
    // and halved is 60. In the same way y ends at 24.
    EXPECT_FLOAT_EQ(p.x, (100 * 1.5F - 30) / 2);
    EXPECT_FLOAT_EQ(p.y, (40 * 1.5F - 12) / 2);
    // The tolerance is 6 * window scale / image scale, so it covers the same distance on screen at
    // any zoom: 6 * 1.5 / 2 = 4.5 on the next line.
    EXPECT_FLOAT_EQ(editor_hit_tolerance(1.5F, 1.0F), 9.0F);
    EXPECT_FLOAT_EQ(editor_hit_tolerance(1.5F, 2.0F), 4.5F);
    // A scale that is not a number gives the plain 6, not 6 / 2 = 3.
    EXPECT_FLOAT_EQ(editor_hit_tolerance(std::nanf(""), 2.0F), 6.0F);
}

TEST(CaptureGlue, DoubleClicksNeedTimeAndRoom) {
    const Clock::time_point t0{};
    const ClickArm arm = arm_double_click(t0, std::chrono::milliseconds(500), {100, 100}, 4, 4);
    using std::chrono::milliseconds;
    // Offsets of 3 and -4 are both within the range of 4, whose limit is included. The time limit
    // is not: exactly 500 ms later counts as a single click.
    EXPECT_EQ(previous_click_count(arm, t0 + milliseconds(200), {103, 96}, 1, false), 2u);
    EXPECT_EQ(previous_click_count(arm, t0 + milliseconds(500), {100, 100}, 1, false), 1u);
    EXPECT_EQ(previous_click_count(arm, t0 + milliseconds(200), {105, 100}, 1, false), 1u);
    // Without an armed click, a reported count of 2 or 3 falls back to 1.
    EXPECT_EQ(previous_click_count(std::nullopt, t0, {0, 0}, 2, false), 1u);
    EXPECT_EQ(previous_click_count(std::nullopt, t0, {0, 0}, 3, true), 1u);
    // A count of 0 stays 0 even when time and place would make a double click.
    EXPECT_EQ(previous_click_count(arm, t0 + milliseconds(1), {100, 100}, 0, false), 0u);
}

TEST(CaptureGlue, TheAreaKeyStepStaysInTheCanvas) {
    AnnotationEditor editor = canvas_editor();
    editor.tool = Tool::Edit;
    editor.area = EditorRect{5, 10, 100, 100};
    // 5 - 10 would leave the canvas, so x stops at 0 and the size is kept.
    EXPECT_TRUE(nudge_capture_area(editor, -10, 0, {}, true, false, false));
    EXPECT_EQ(editor.area, (std::optional<EditorRect>{EditorRect{0, 10, 100, 100}}));
    editor.area = EditorRect{700, 10, 100, 100};
    // The area already ends at 700 + 100 = 800, the canvas edge. The key still counts as handled
    // although nothing moves.
    EXPECT_TRUE(nudge_capture_area(editor, 10, 0, {}, true, false, false));
    EXPECT_EQ(editor.area->x, 700);
    PointerModifiers ctrl;
    ctrl.control = true;
    EXPECT_FALSE(nudge_capture_area(editor, -10, 0, ctrl, true, false, false));
    editor_insert_object(editor, rectangle_at(0));
    editor_select_in_scope(editor, 1);
    // With an object selected the area does not take the key.
    EXPECT_FALSE(nudge_capture_area(editor, -10, 0, {}, true, false, false));
}

TEST(CaptureGlue, SharedPredicatesReadTheEditorAndTheCallersFlags) {
    AnnotationEditor editor = new_annotation_editor({0, 0, 800, 600}, std::nullopt);
    // The two sets differ only in their third flag, so that flag alone decides the answers of
    // editor_without_area below.
    const CallerFlags two{true, true, false, false, false};
    const CallerFlags three{true, true, true, false, false};
    EXPECT_TRUE(editor_without_area(editor, two));
    EXPECT_FALSE(editor_without_area(editor, three));
    editor.gesture = AreaDragGesture{std::nullopt, AreaDragMode::New, 0, {}};
    EXPECT_TRUE(editor_drawing_new_area(editor, three));
    // A new area being dragged out is not a change to an existing one; that needs the Move drag
    // over an area that is already set, as below.
    EXPECT_FALSE(editor_area_being_changed(editor, three, {0, 0}));
    editor.area = EditorRect{10, 10, 100, 100};
    editor.gesture = AreaDragGesture{editor.area, AreaDragMode::Move, 0, {}};
    EXPECT_TRUE(editor_area_being_changed(editor, three, {0, 0}));
    editor.gesture = std::monostate{};
    EXPECT_TRUE(editor_selection_assist(editor, two));
    // The third modifier stops the set from being clear, while the fifth is ignored.
    EXPECT_FALSE(modifiers_clear(true, PointerModifiers{false, false, true, false, false}));
    EXPECT_TRUE(modifiers_clear(true, PointerModifiers{false, false, false, false, true}));
}

TEST(WatermarkEdit, SubmittedTextBecomesALayerAboveTheLowestSpotlight) {
    AnnotationEditor editor = canvas_editor();
    for (const Tool tool : {Tool::Rectangle, Tool::Rectangle, Tool::Spotlight, Tool::Rectangle, Tool::Spotlight})
        editor_insert_object(editor, box_object(tool, {10, 10}, {60, 60}));
    editor_set_tool(editor, Tool::Watermark);
    const WatermarkInputIdentity input = watermark_input_identity(editor.watermark);
    // Text of blanks alone is refused and creates no layer.
    EXPECT_FALSE(editor_watermark_submit(editor, input, "  "));
    const std::size_t steps = editor.document.undo_stack.size();
    // The draft and the submit after it add one undo step between them, so the unfinished text
    // leaves nothing of its own in the history.
    EXPECT_TRUE(editor_watermark_text_input(editor, input, "draft", true));
    EXPECT_TRUE(editor_watermark_submit(editor, input, "secret"));
    ASSERT_EQ(editor.document.entries.size(), 6u);
    // The spotlights are entries 2 and 4. The watermark goes directly above the lower one, to
    // index 3, and moves the rest up.
    EXPECT_EQ(editor.document.entries[3].object.tool, Tool::Watermark);
    EXPECT_EQ(editor.document.entries[3].object.text, "secret");
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 1);
    // The same text again commits nothing; an identity from before a resync changes nothing.
    const WatermarkInputIdentity current = watermark_input_identity(editor.watermark);
    EXPECT_FALSE(editor_watermark_submit(editor, current, "secret"));
    editor_undo(editor);
    // The undo resynced the watermark state, so the identity read before it is stale and the text
    // is dropped, leaving the five original entries.
    EXPECT_FALSE(editor_watermark_submit(editor, current, "other"));
    EXPECT_EQ(editor.document.entries.size(), 5u);
}

// Typing into a watermark commits each keystroke; commits at most two seconds after the previous
// one are one undo step, a longer pause (or a clock that went back) starts another.
TEST(WatermarkEdit, TypedCommitsWithinTwoSecondsAreOneUndoStep) {
    using namespace std::chrono;
    struct Case {
        const char* name;
        steady_clock::duration gap;
        bool joins;
    };
    const Case cases[] = {
        {"at once", nanoseconds{0}, true},
        {"exactly two seconds", seconds{2}, true},
        {"one nanosecond past", seconds{2} + nanoseconds{1}, false},
        {"clock went back", -milliseconds{1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnnotationEditor editor = canvas_editor();
        editor_set_tool(editor, Tool::Watermark);
        // Times are passed in, so the gaps are exact to the nanosecond. Starting at 100 seconds
        // leaves room for the case that steps back.
        const steady_clock::time_point start{seconds{100}};
        ASSERT_TRUE(editor_watermark_submit(editor, watermark_input_identity(editor.watermark), "a", start));
        const std::size_t created = editor.document.undo_stack.size();
        // The first change after the layer was created is a step of its own.
        ASSERT_TRUE(editor_watermark_submit(editor, watermark_input_identity(editor.watermark), "ab", start));
        EXPECT_EQ(editor.document.undo_stack.size(), created + 1);
        // The identity is read afresh for each submit, because one from before a resync would be
        // refused.
        ASSERT_TRUE(editor_watermark_submit(editor, watermark_input_identity(editor.watermark), "abc", start + c.gap));
        EXPECT_EQ(editor.document.undo_stack.size(), created + (c.joins ? 1u : 2u));
        editor_undo(editor);
        // If "abc" joined the step of "ab", one undo removes both and leaves "a"; otherwise it
        // removes only "abc".
        EXPECT_EQ(editor.document.entries.back().object.text, c.joins ? "a" : "ab");
    }
}

// Ending the input (Enter, Escape, another tool) ends the run: the next keystroke is a new step.
TEST(WatermarkEdit, ClosingTheInputEndsTheMergedStep) {
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, Tool::Watermark);
    const std::chrono::steady_clock::time_point start{std::chrono::seconds{5}};
    ASSERT_TRUE(editor_watermark_submit(editor, watermark_input_identity(editor.watermark), "a", start));
    ASSERT_TRUE(editor_watermark_submit(editor, watermark_input_identity(editor.watermark), "ab", start));
    const std::size_t steps = editor.document.undo_stack.size();
    editor_close_watermark_input(editor);
    // The time is the same as for "ab", so without the close this commit would have joined its
    // step.
    ASSERT_TRUE(editor_watermark_submit(editor, watermark_input_identity(editor.watermark), "abc", start));
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 1);
}

TEST(MarkupLayer, PressesStayInTheAreaAndDragsFollowItsBorder) {
    // The editor's own area fills the canvas, so the limits seen below come from the layer's area.
    AnnotationEditor editor = new_annotation_editor({0, 0, 800, 600}, EditorRect{0, 0, 800, 600});
    editor_set_tool(editor, Tool::Pen);
    MarkupLayerState layer;
    layer.enabled = true;
    layer.origin = {100, 50};
    layer.area = EditorRect{10, 10, 200, 100};
    // The origin is subtracted first: 310 - 100 = 210, which is 10 + 200. The right edge lies
    // outside for a press, while x = 10 in the next call lies on the left edge and is accepted.
    EXPECT_FALSE(markup_pointer_down(layer, editor, {310, 100}, 6, {})); // x = 210: the right edge
    EXPECT_TRUE(markup_pointer_down(layer, editor, {110, 100}, 6, {}));
    EXPECT_TRUE(markup_pointer_move(layer, editor, {500, 100}));
    // The pointer maps to (400, 50) and is held at x = 210. A drag may reach the edge on which a
    // press is refused.
    EXPECT_EQ(std::get<DrawGesture>(editor.gesture).object.points.back(), (Point{210, 50}));
    // A position that is not a number abandons the stroke: the gesture ends and nothing is added
    // to the document.
    EXPECT_FALSE(markup_pointer_up(layer, editor, {std::nanf(""), 0}));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(editor.gesture));
    EXPECT_TRUE(editor.document.entries.empty());
    // The serial matches the two calls that returned true, the accepted press and the move.
    EXPECT_EQ(layer.edit_serial, 2u);
}

TEST(MarkupLayer, PropertiesClampToTheSourcesWidthRange) {
    struct Case {
        Tool tool;
        float requested;
        float applied;
    };
    // A pen is limited to 50 at the top and a highlighter to the range 4 to 48, so 300 and 2 land
    // on those limits.
    for (const Case c : {Case{Tool::Pen, 300, 50}, Case{Tool::Highlighter, 300, 48}, Case{Tool::Highlighter, 2, 4}}) {
        AnnotationEditor editor = canvas_editor();
        editor_insert_object(editor, box_object(c.tool, {10, 10}, {60, 60}, tool_default_style(c.tool)));
        editor_set_tool(editor, Tool::Edit);
        editor_select_in_scope(editor, 1);
        MarkupLayerState layer;
        layer.enabled = true;
        ASSERT_TRUE(markup_apply_properties(layer, editor, {0x123456, c.requested, std::nullopt}));
        const AnnotationStyle& s = editor.document.entries[0].object.style;
        EXPECT_EQ(s.width, c.applied);
        EXPECT_EQ(s.color, 0x123456u);
        if (c.tool == Tool::Highlighter) {
            // Changing colour and width must leave the highlighter's blend as it was.
            EXPECT_EQ(s.highlighter_blend, HighlighterBlend::Alpha);
        }
        // One step for the insert and one for colour and width together; switching tools and
        // selecting record none.
        EXPECT_EQ(editor.document.undo_stack.size(), 2u);
    }
    AnnotationEditor spot = canvas_editor();
    editor_insert_object(spot, box_object(Tool::Spotlight, {10, 10}, {60, 60}));
    editor_select_in_scope(spot, 1);
    MarkupLayerState layer;
    layer.enabled = true;
    // A colour on its own is nothing a selected spotlight can take, so the call reports no change.
    EXPECT_FALSE(markup_apply_properties(layer, spot, {0x123456, std::nullopt, std::nullopt}));
    editor_set_tool(spot, Tool::Pen);
    // 0x1000000 is one more than the largest 24-bit colour, 0xFFFFFF, and is refused.
    EXPECT_FALSE(markup_apply_properties(layer, spot, {0x1000000, std::nullopt, std::nullopt}));
}

// The point-by-point finish: a polyline of three nodes becomes one history step, the lasso (and
// any other gesture) ends without one, busy input refuses the polyline, and nothing happens
// without a gesture or without leave.
TEST(EditorHostGlue, FinishPointGestureCommitsPolylinesAndEndsTheRest) {
    const auto polyline_editor = [] {
        AnnotationEditor editor = canvas_editor();
        auto line = new_annotation_object(Tool::Polyline, {10, 10}, editor.working_style);
        annotation_push_point(line, {60, 20});
        annotation_push_point(line, {90, 70});
        editor.gesture = PolylineGesture{line};
        return editor;
    };
    {
        auto editor = polyline_editor();
        EXPECT_EQ(finish_point_gesture(editor, false, false), PointGestureFinish::Nothing);
        // A refusal has to keep the gesture, because the same polyline is committed two calls
        // further on.
        EXPECT_EQ(finish_point_gesture(editor, true, true), PointGestureFinish::Refused);
        EXPECT_TRUE(std::holds_alternative<PolylineGesture>(editor.gesture));
        EXPECT_EQ(finish_point_gesture(editor, true, false), PointGestureFinish::Committed);
        EXPECT_EQ(editor.document.entries.size(), 1u);
        EXPECT_EQ(editor.document.undo_stack.size(), 1u);
        // The commit used up the gesture, so a second finish finds nothing and cannot add the line
        // twice.
        EXPECT_EQ(finish_point_gesture(editor, true, false), PointGestureFinish::Nothing);
    }
    AnnotationEditor lasso = canvas_editor();
    lasso.gesture = LassoGesture{{{5, 5}, {50, 5}, {50, 50}}, {0, 0, 100, 100}};
    // Busy input does not hold back a lasso, since ending it writes nothing to the document.
    EXPECT_EQ(finish_point_gesture(lasso, true, true), PointGestureFinish::Ended);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(lasso.gesture));
    EXPECT_TRUE(lasso.document.undo_stack.empty());
}

} // namespace
} // namespace brivanta::annotation
