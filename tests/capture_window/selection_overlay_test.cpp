/*
 * Follows the grips of one editor through four states: nothing selected, one object, both objects
 * and a marquee drag. The editor is carried from step to step, so the steps depend on their order
 * and the marquee starts while both objects are still selected.
 */
#include "capture_window/selection_overlay.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "annotation/editor/hit_test.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/selection_ops.hpp"
#include "annotation/outline.hpp"

namespace brivanta::capture_window {
namespace {

using annotation::Point;

annotation::AnnotationEditor editor_with_two_rectangles() {
    auto editor = annotation::new_annotation_editor({0, 0, 400, 300}, annotation::EditorRect{0, 0, 400, 300});
    // Gives the boxes {100, 100, 60, 50} and {200, 100, 60, 50}. Together they span x 100 to 260
    // and y 100 to 150, hence the common box {100, 100, 160, 50}.
    for (const float x : {100.0f, 200.0f}) {
        auto object = annotation::new_annotation_object(annotation::Tool::Rectangle, {x, 100},
                                                        annotation::tool_default_style(annotation::Tool::Rectangle));
        annotation::annotation_push_point(object, {x + 60, 150});
        annotation::editor_insert_object(editor, std::move(object));
    }
    annotation::editor_set_tool(editor, annotation::Tool::Edit);
    return editor;
}

// One object shows its own handles, several the corners and midpoints of their common box, both
// with the rotation handle; a marquee shows its box alone, and nothing selected shows nothing.
TEST(SelectionOverlay, GripsOfOneObjectSeveralAndTheMarquee) {
    auto editor = editor_with_two_rectangles();
    EXPECT_FALSE(selection_grips(editor, 6).box);

    annotation::editor_select_in_scope(editor, 1);
    auto grips = selection_grips(editor, 6);
    const auto own = annotation::annotation_path_points(editor.document.entries[0].object);
    // Must stop the test when it fails, because std::equal below walks as many handles as the
    // object has points. Handles beyond those points are allowed.
    ASSERT_GE(grips.handles.size(), own.size());
    EXPECT_TRUE(std::equal(own.begin(), own.end(), grips.handles.begin()));
    EXPECT_EQ(grips.rotation, annotation::editor_rotation_handle_point(editor, 6));
    EXPECT_EQ(grips.box, (annotation::Rect{100, 100, 60, 50}));

    annotation::editor_select_all(editor);
    grips = selection_grips(editor, 6);
    EXPECT_EQ(grips.box, (annotation::Rect{100, 100, 160, 50}));
    ASSERT_EQ(grips.handles.size(), 8u);
    EXPECT_EQ(grips.handles.front(), (Point{100, 100}));
    EXPECT_EQ(grips.handles.back(), (Point{260, 150}));
    EXPECT_TRUE(grips.rotation);

    // The drag runs up and to the left, so the box must be normalised: the smaller corner is (20,
    // 10) and the size 50 - 20 = 30 by 80 - 10 = 70.
    editor.gesture = annotation::MarqueeGesture{{50, 80}, {20, 10}};
    grips = selection_grips(editor, 6);
    EXPECT_EQ(grips.box, (annotation::Rect{20, 10, 30, 70}));
    EXPECT_TRUE(grips.handles.empty());
    EXPECT_FALSE(grips.rotation);
}

}  // namespace
}  // namespace brivanta::capture_window
