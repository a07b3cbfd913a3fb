/*
 * Puts an editor into a chosen gesture or selection and checks what the query functions read from
 * it. The queries answer with an empty optional or false when the editor is not in the state they
 * ask about. Hit testing also depends on the object's rotation, so the pointer is compared with
 * the bend as it is shown and not as it is stored.
 */
#include <gtest/gtest.h>

#include "canvas/editor_queries.hpp"

namespace brivanta::canvas {
namespace {

using annotation::Tool;

annotation::AnnotationEditor editor_with(annotation::PendingGesture gesture) {
    auto editor = annotation::new_annotation_editor({0, 0, 400, 300}, std::nullopt);
    editor.gesture = std::move(gesture);
    return editor;
}

TEST(EditorQueries, MarqueeHasAPositiveSizeWhicheverWayItIsDragged) {
    // Dragged from bottom right (90, 70) to top left (30.5, 20).
    auto editor = editor_with(annotation::MarqueeGesture{{90, 70}, {30.5f, 20}});
    // The smaller coordinate of each pair becomes the origin and the difference the size: 90 −
    // 30.5 = 59.5 and 70 − 20 = 50.
    EXPECT_EQ(editor_marquee_rect(editor), (core::RectF{30.5f, 20, 59.5f, 50}));
    // A start that is not a number gives way to the current point.
    editor.gesture = annotation::MarqueeGesture{{NAN, 70}, {30, 20}};
    EXPECT_EQ(editor_marquee_rect(editor)->x, 30);
    editor.gesture = std::monostate{};
    EXPECT_FALSE(editor_marquee_rect(editor));
}

TEST(EditorQueries, DraggedRadiusFollowsTheToolAndCorner) {
    struct Case {
        const char* what;
        Tool tool;
        std::optional<std::array<float, 4>> radii;
        std::uint64_t corner;
        float expected_radius;
        std::uint64_t expected_corner;
    };
    // With several radii, an index beyond the four falls back to the first one, here 1, and not to
    // the uniform 9. The reported corner stays 7 all the same, so callers must not take it as a
    // valid index.
    const Case cases[] = {
        {"rectangle corner 2", Tool::Rectangle, std::array{1.0f, 2.0f, 3.0f, 4.0f}, 2, 3, 2},
        {"rectangle corner out of range", Tool::Rectangle, std::array{1.0f, 2.0f, 3.0f, 4.0f}, 7, 1, 7},
        {"rectangle, one radius", Tool::Rectangle, std::nullopt, 1, 9, 1},
        {"mosaic", Tool::Mosaic, std::nullopt, 3, 6, 3},
        {"blur", Tool::Blur, std::nullopt, 0, 6, 0},
        {"ellipse", Tool::Ellipse, std::nullopt, 2, 9, 2},
    };
    for (const Case& c : cases) {
        annotation::ObjectGesture drag;
        drag.working.tool = c.tool;
        // The uniform radius, the effect radius and the corner radii all differ, so each expected
        // value shows which field was read.
        drag.working.style.radius = 9;
        drag.working.style.effect_radius = 6;
        drag.working.style.rectangle_radii = c.radii;
        drag.grip = annotation::ObjectRadiusDrag{c.corner, {}, std::nullopt};
        const auto editor = editor_with(drag);
        EXPECT_EQ(editor_dragged_radius(editor), c.expected_radius) << c.what;
        EXPECT_EQ(editor_dragged_corner(editor), c.expected_corner) << c.what;
    }
    // Moving an object (no radius handle pressed) is no radius drag.
    const auto moving = editor_with(annotation::ObjectGesture{});
    EXPECT_FALSE(editor_dragged_radius(moving));
    EXPECT_FALSE(editor_dragged_corner(moving));
}

TEST(EditorQueries, SelectedIdsKeepTheSelectionOrder) {
    auto editor = editor_with(std::monostate{});
    // The ids are neither rising nor falling, so sorting them would fail the comparison.
    editor.multi_selection = {7, 3, 11};
    EXPECT_EQ(editor_selected_ids(editor), (std::vector<annotation::ObjectId>{7, 3, 11}));
}

TEST(EditorQueries, BendPointHitFollowsTheArrowsTurn) {
    auto editor = editor_with(std::monostate{});
    annotation::AnnotationObject arrow;
    arrow.tool = Tool::Arrow;
    arrow.points = {{10, 10}, {50, 10}, {30, 30}};
    arrow.rotation = 90;
    // The hit test below presses at (20, 23.5), 3.5 from the shown bend and so within the reach of
    // 4. The stored bend (30, 30) is about 14 away from it and must miss.
    editor.selected = annotation::editor_insert_object(editor, arrow);
    // Turned a quarter clockwise about the centre (30, 20) of its points, the bend (30, 30), 10
    // below the centre, shows 10 left of it: (20, 20).
    EXPECT_TRUE(arrow_bend_point_hit(editor, 20, 23.5f, 4));
    EXPECT_FALSE(arrow_bend_point_hit(editor, 30, 30, 4));
    // A straight arrow, or nothing focused, has no bend to hit.
    editor.selected.reset();
    EXPECT_FALSE(arrow_bend_point_hit(editor, 20, 20, 4));
    arrow.points.pop_back();
    // With two points left, the middle of the shaft is at (30, 10). Pressing right there with a
    // reach of 40 can miss only because there is no third point.
    editor.selected = annotation::editor_insert_object(editor, arrow);
    EXPECT_FALSE(arrow_bend_point_hit(editor, 30, 10, 40));
}

}  // namespace
}  // namespace brivanta::canvas
