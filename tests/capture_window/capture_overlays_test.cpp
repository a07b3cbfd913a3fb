#include "capture_window/capture_overlays.hpp"

#include <gtest/gtest.h>

#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/lasso_mask.hpp"
#include "canvas/text_result/text_edit_overlay.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/view_fixture.hpp"
#include "support/offscreen_qt.hpp"

// What the capture window hands the canvas module for its overlay layers, read from the view.
namespace brivanta::capture_window {
namespace {

using annotation::Point;
using annotation::Tool;

// The fixture's 100 × 40 canvas with an area and two rectangles in it.
capture_view::CaptureView view_with_two_rectangles() {
    auto view = capture_view::testing::pattern_view(image::PixelRect{10, 5, 80, 30});
    for (const float x : {20.0f, 50.0f}) {
        auto object = annotation::new_annotation_object(Tool::Rectangle, {x, 10}, annotation::tool_default_style(Tool::Rectangle));
        annotation::annotation_push_point(object, {x + 20, 25});
        view.editing.apply(annotation::editor_insert_object, std::move(object));
    }
    view.editing.apply(annotation::editor_set_tool, Tool::Edit);
    return view;
}

// One object is the focused one with the editor's rotation handle; several give their common box
// and count; a marquee dragged up and left still has a positive size; nothing selected shows none.
TEST(CaptureOverlays, EditingInputOfOneObjectSeveralAndTheMarquee) {
    auto view = view_with_two_rectangles();
    const float tolerance = 6;  // the fixture's scale is 1
    auto in = editing_overlay_input(view, {});
    EXPECT_FALSE(in.focused);
    EXPECT_EQ(in.selected_count, 0u);
    EXPECT_FALSE(in.rotation);

    view.editing.apply(annotation::editor_select_in_scope, 1);
    in = editing_overlay_input(view, {});
    ASSERT_TRUE(in.focused);
    EXPECT_EQ(annotation::annotation_bounds(in.focused->object), (annotation::Rect{20, 10, 20, 15}));
    EXPECT_EQ(in.selected_count, 1u);
    ASSERT_TRUE(in.rotation);
    EXPECT_EQ(in.rotation->handle, *annotation::editor_rotation_handle_point(view.editing.editor(), tolerance));
    EXPECT_TRUE(in.rotation_allowed);

    view.editing.apply(annotation::editor_select_all);
    in = editing_overlay_input(view, {});
    EXPECT_EQ(in.selected_count, 2u);
    EXPECT_EQ(in.selection_bounds, (annotation::Rect{20, 10, 50, 15}));

    capture_view::testing::hold_gesture(view.editing, annotation::MarqueeGesture{{50, 30}, {20, 10}});
    in = editing_overlay_input(view, {});
    EXPECT_EQ(in.marquee, (core::RectF{20, 10, 30, 20}));
}

// While a rectangle's corner radius is dragged the overlays get the dragged corner and the working
// copy, whose radius the chip beside the handle shows.
TEST(CaptureOverlays, ARadiusDragHandsOverItsCornerAndWorkingCopy) {
    auto view = view_with_two_rectangles();
    view.editing.apply(annotation::editor_select_in_scope, 2);
    annotation::ObjectGesture drag;
    drag.id = 2;
    drag.grip = annotation::ObjectRadiusDrag{3, {}, std::nullopt};
    drag.working = *annotation::document_find_object(view.editing.editor().document, 2);
    drag.working.style.radius = 7;
    drag.start_object = drag.working;
    capture_view::testing::hold_gesture(view.editing, drag);
    const auto in = editing_overlay_input(view, {});
    EXPECT_EQ(in.radius_drag, 3u);
    ASSERT_TRUE(in.pending_copy);
    EXPECT_EQ(in.pending_copy->style.radius, 7);
    capture_view::testing::hold_gesture(view.editing, std::monostate{});
    EXPECT_FALSE(editing_overlay_input(view, {}).pending_copy);
}

// The object under text edit gets no hover outline; the edit carries its caret for the paint.
TEST(CaptureOverlays, TheTextUnderEditIsNotOutlinedAsHovered) {
    testing::start_offscreen_qt();
    auto view = view_with_two_rectangles();
    view.editing.apply(annotation::editor_set_tool, Tool::Text);
    view.editing.apply(annotation::editor_begin_text_edit, false, 0, {30, 30});
    ASSERT_TRUE(view.editing.editor().text_edit);
    capture_view::testing::hover_object(view.editing, 1);
    TextCaretFrame caret{1, 3, 1, true, {}};
    auto in = editing_overlay_input(view, {.text = caret});
    ASSERT_EQ(in.hovered.size(), 1u);
    ASSERT_TRUE(in.text_caret);
    EXPECT_EQ(in.text_caret->selection_start, 1u);
    EXPECT_EQ(in.text_caret->selection_end, 3u);
    EXPECT_TRUE(in.text_caret->focused);
    // The text box's top-left corner, in window pixels.
    const auto box = annotation::annotation_bounds(view.editing.editor().text_edit->object);
    EXPECT_EQ(in.text_caret->origin, (ui::Point{box.x, box.y}));

    capture_view::testing::hover_object(view.editing, view.editing.editor().text_edit->id);
    capture_view::testing::mark_text_edit_existing(view.editing);
    in = editing_overlay_input(view, {.text = caret});
    EXPECT_TRUE(in.hovered.empty());
}

// The lasso path shows with its mask once drawn, alone while it is drawn; the hover frame only
// before an area exists; the selection radius handles with the Crop tool only.
TEST(CaptureOverlays, LassoHoverFrameAndRadiusHandles) {
    auto view = capture_view::testing::pattern_view(image::PixelRect{10, 5, 80, 30});
    auto in = capture_overlay_input(view, {});
    EXPECT_TRUE(in.lasso_path.empty());
    EXPECT_TRUE(in.radius_handles);
    EXPECT_FALSE(in.hover);

    const std::vector<core::PointF> path{{15, 8}, {60, 10}, {40, 30}};
    capture_view::testing::hold_gesture(view.editing, annotation::LassoGesture{path, {10, 5, 80, 30}});
    in = capture_overlay_input(view, {});
    EXPECT_EQ(in.lasso_path, path);
    EXPECT_TRUE(in.lasso_drawing);

    capture_view::testing::hold_gesture(view.editing, std::monostate{});
    view.editing.hold_lasso_outline(annotation::build_lasso_mask(path));
    ASSERT_TRUE(view.editing.editor().lasso_result);
    in = capture_overlay_input(view, {});
    EXPECT_FALSE(in.lasso_drawing);
    EXPECT_TRUE(in.lasso_mask);
    EXPECT_EQ(in.lasso_path.size(), view.editing.editor().lasso_result->points->size());
    // A lasso waiting to be applied keeps the finish, and so its handles, away.
    EXPECT_FALSE(in.radius_handles);

    view.editing.hold_lasso_outline(std::nullopt);
    view.editing.apply(annotation::editor_set_tool, Tool::Pen);
    EXPECT_FALSE(capture_overlay_input(view, {}).radius_handles);

    capture_view::set_selection(view, std::nullopt);
    view.selection.set_hover_frame(capture_view::HoverFrame{{60, 0, 40, 40}, "Window"});
    in = capture_overlay_input(view, {});
    ASSERT_TRUE(in.hover);
    EXPECT_EQ(in.hover->rect, (image::PixelRect{60, 0, 40, 40}));
}

}  // namespace
}  // namespace brivanta::capture_window
