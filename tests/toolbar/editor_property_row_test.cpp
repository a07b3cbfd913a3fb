/*
 * Checks what the property row and its popups read from an annotation editor, and what a committed
 * radius writes back to it. The tests build objects with box, put them in an editor through
 * editor_with, and then follow the path from request to row state to popup state, where the popup
 * is derived from the row. The commit test goes the other way and inspects the document's entries
 * and undo stack. Each test makes its own editors, so they can run in any order.
 */
#include "toolbar/editor_property_row.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "annotation/editor/operations.hpp"
#include "annotation/object.hpp"
#include "annotation/text/format.hpp"

namespace brivanta::toolbar {
namespace {

using annotation::AnnotationEditor;
using annotation::AnnotationObject;
using annotation::ObjectId;

// Makes an object that spans (x, 10) to (x + 60, 50). Callers keep the x values at least 90 apart,
// so boxes in one editor do not overlap: 10 to 70, 100 to 160, 200 to 260. The points are set
// after creation, which is given the start point alone.
AnnotationObject box(Tool tool, float x, float radius) {
    annotation::AnnotationStyle style;
    style.radius = radius;
    auto object = annotation::new_annotation_object(tool, {x, 10}, style);
    object.points = {{x, 10}, {x + 60, 50}};
    return object;
}

// Inserts the objects in the given order and selects them all under the Edit tool. The commit test
// relies on that order when it reads entries[0] to entries[2]. The vector is taken by value
// because its objects are moved into the editor.
AnnotationEditor editor_with(std::vector<AnnotationObject> objects) {
    auto editor = annotation::new_annotation_editor({0, 0, 800, 600}, annotation::EditorRect{0, 0, 800, 600});
    annotation::editor_set_tool(editor, Tool::Edit);
    std::vector<ObjectId> ids;
    for (auto& object : objects) ids.push_back(annotation::editor_insert_object(editor, std::move(object)));
    // One object goes into selected and several go into multi_selection, never both, so a test
    // picks the selection path by the number of objects it passes. An empty list leaves both as
    // they were.
    if (ids.size() == 1) editor.selected = ids.front();
    if (ids.size() > 1) editor.multi_selection = ids;
    return editor;
}

// Default-constructed regions are enough: a mosaic or blur box stops taking a radius because the
// field is set, whatever the regions hold.
AnnotationObject with_regions(AnnotationObject object) {
    object.effect_regions = annotation::EffectRegions{};
    return object;
}

// Whether a single selected object takes a radius is its own answer, not its tool's.
TEST(EditorPropertyRow, RadiusFlagsFollowTheSelectedObjects) {
    struct Case {
        const char* name;
        AnnotationObject object;
        bool radius_capable;
    };
    const std::vector<Case> cases{
        {"rectangle", box(Tool::Rectangle, 10, 4), true},
        {"mosaic box", box(Tool::Mosaic, 10, 4), true},
        {"mosaic over regions", with_regions(box(Tool::Mosaic, 10, 4)), false},
        {"blur over regions", with_regions(box(Tool::Blur, 10, 4)), false},
        {"ellipse", box(Tool::Ellipse, 10, 4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto editor = editor_with({c.object});
        const auto request = property_bar_request(editor);
        // The flag and the count are checked together: a single selected object must give true
        // with 1 or false with 0.
        EXPECT_EQ(request.radius_capable, c.radius_capable);
        EXPECT_EQ(request.radius_capable_count, c.radius_capable ? 1u : 0u);
    }
    // Of three selected effects, the one over regions does not count.
    const auto mixed = editor_with({box(Tool::Mosaic, 10, 4), with_regions(box(Tool::Blur, 100, 4)),
                                    box(Tool::Rectangle, 200, 4)});
    EXPECT_EQ(property_bar_request(mixed).radius_capable_count, 2u);
}

TEST(EditorPropertyRow, TheRadiusButtonReadsTheEditorsSummary) {
    // Two equal radii of 6 are one value, not a mixed one, and the button can show it. With 6, 9
    // and 2 below there is no common value.
    auto same = editor_with({box(Tool::Rectangle, 10, 6), box(Tool::Rectangle, 100, 6)});
    auto row = editor_property_row_state(same, {}, true, {});
    EXPECT_FALSE(row.radius_mixed);
    EXPECT_FLOAT_EQ(row.radius_value, 6);
    EXPECT_FALSE(row.separate_corners);

    auto differ = editor_with({box(Tool::Rectangle, 10, 6), box(Tool::Rectangle, 100, 9), box(Tool::Rectangle, 200, 2)});
    EXPECT_TRUE(editor_property_row_state(differ, {}, true, {}).radius_mixed);

    // The uniform radius is 0 here, so it is the four separate radii on the style that turn
    // separate_corners on.
    auto corners = box(Tool::Rectangle, 10, 0);
    corners.style.rectangle_radii = std::array<float, 4>{2, 4, 6, 8};
    auto four = editor_with({corners});
    EXPECT_TRUE(editor_property_row_state(four, {}, true, {}).separate_corners);
}

TEST(EditorPropertyRow, TheRadiusPopupGetsTheSummaryAndTheCornerFields) {
    auto rectangle = box(Tool::Rectangle, 10, 0);
    rectangle.style.rectangle_radii = std::array<float, 4>{2, 4.5f, 6, 8};
    auto editor = editor_with({rectangle});
    // The open popup's kind is stored in the row first, and the popup state is then built from
    // that row. A row made for another kind would leave the radius summary and the corner fields
    // empty, as the Width popup shows at the end.
    const auto row = editor_property_row_state(editor, {PopupKind::Radius, 0}, true, {});
    const auto popup = editor_property_popup_state(editor, row);
    ASSERT_TRUE(popup.parameter.radius.has_value());
    EXPECT_EQ(popup.parameter.radius->applicable, 1u);
    EXPECT_EQ(popup.parameter.radius->tool, Tool::Rectangle);
    ASSERT_TRUE(popup.corners.has_value());
    EXPECT_EQ(popup.corners->rectangles, 1u);
    EXPECT_EQ(popup.corners->texts, (std::array<std::string, 4>{"2", "4.5", "6", "8"}));
    // The rectangle has radii of its own, so its corner fields start unlinked.
    EXPECT_FALSE(popup.corners->linked);

    // Other popups carry neither.
    const auto width = editor_property_popup_state(editor, editor_property_row_state(editor, {PopupKind::Width, 0}, true, {}));
    EXPECT_FALSE(width.parameter.radius.has_value());
    EXPECT_FALSE(width.corners.has_value());
}

TEST(EditorPropertyRow, ARadiusCommitIsOneStepOnEverySelectedObjectThatTakesOne) {
    // The three radii start as 2, 2 and 3. The ellipse in the middle takes no radius and shows
    // that a commit passes over such an object.
    auto editor = editor_with({box(Tool::Rectangle, 10, 2), box(Tool::Ellipse, 100, 2), box(Tool::Spotlight, 200, 3)});
    // Counted after the objects are inserted, so that the difference is the commit's own step and
    // not the setup's.
    const auto undo_before = editor.document.undo_stack.size();
    parameter_control::ParameterSpec spec;
    spec.kind = PopupKind::Radius;
    spec.tool = Tool::Rectangle;
    spec.cls = parameter_control::ParameterClass::Radius;
    // Without corner values the 12 applies as one radius. The result must hold a value before the
    // flag inside it can be read.
    const auto applied = apply_parameter_commit(editor, spec, 12, std::nullopt);
    ASSERT_TRUE(applied.has_value());
    EXPECT_TRUE(*applied);
    EXPECT_EQ(editor.document.undo_stack.size(), undo_before + 1);
    const std::vector<float> radii{editor.document.entries[0].object.style.radius,
                                   editor.document.entries[1].object.style.radius,
                                   editor.document.entries[2].object.style.radius};
    // The spec names Rectangle, yet the spotlight takes the 12 as well; the ellipse keeps its 2.
    EXPECT_EQ(radii, (std::vector<float>{12, 2, 12}));

    // A corner value for the second corner only leaves the others as they were.
    auto single = editor_with({box(Tool::Rectangle, 10, 5)});
    parameter_control::CornerRadiusResult corners;
    // The other three values stay unset. Each unset corner falls back to the rectangle's uniform
    // radius of 5, which gives {5, 9, 5, 5}.
    corners.values[1] = 9;
    corners.linked = false;
    ASSERT_TRUE(apply_parameter_commit(single, spec, 9, corners).has_value());
    const auto& style = single.document.entries[0].object.style;
    ASSERT_TRUE(style.rectangle_radii.has_value());
    EXPECT_EQ(*style.rectangle_radii, (std::array<float, 4>{5, 9, 5, 5}));
}


// The row shows what the editor holds: the single object's angle, the picked vertex, a pending
// lasso, the smart effect and the font's name.
TEST(EditorPropertyRow, TheRowReadsTheEditorsObjectAndToolState) {
    auto turned = box(Tool::Rectangle, 10, 0);
    turned.rotation = 27.5f;
    auto editor = editor_with({turned});
    auto row = editor_property_row_state(editor, {}, true, {});
    EXPECT_EQ(row.rotation, std::optional<float>(27.5f));
    EXPECT_FALSE(row.polyline_vertex_picked);
    EXPECT_FALSE(row.lasso_path_exists);
    EXPECT_FALSE(row.smart_blur);
    // The stored default, "Microsoft YaHei UI", is shown as the installed face drawn for it (the
    // alias table's, without a font database to ask); the style keeps the stored font.
    EXPECT_EQ(annotation::font_family_name_at(editor.working_style.text.font.index), "Microsoft YaHei UI");
    EXPECT_EQ(row.font_name, "Noto Sans CJK SC");

    // Dereferencing selected is allowed because editor_with received a single object; with several
    // it would be empty. The vertex flag turns true although the object is a rectangle, not a
    // polyline.
    editor.selected_node = std::pair<ObjectId, std::uint64_t>{*editor.selected, 1};
    // A default lasso gesture without added points is already enough for the row to report a path.
    editor.gesture = annotation::LassoGesture{};
    editor.smart_mosaic_effect.tool = Tool::Blur;
    row = editor_property_row_state(editor, {}, true, {});
    EXPECT_TRUE(row.polyline_vertex_picked);
    EXPECT_TRUE(row.lasso_path_exists);
    EXPECT_TRUE(row.smart_blur);

    // Two selected objects have no one angle.
    auto two = editor_with({turned, box(Tool::Ellipse, 100, 0)});
    EXPECT_FALSE(editor_property_row_state(two, {}, true, {}).rotation.has_value());
}

}  // namespace
}  // namespace brivanta::toolbar
