/*
 * Checks with GoogleTest what the annotation editor shows while a gesture or input is pending, and
 * when results prepared elsewhere may still enter its document. Each test builds its own editor or
 * document and stages state by calling editor functions or assigning fields such as the gesture,
 * tool or group path directly. The render tests compare the list from editor_render_objects,
 * ordered bottom to top, with the document after a commit. The later checks take a snapshot
 * carrying a change stamp, scope or token, alter the state, and expect the outdated snapshot to be
 * refused. Undo stack sizes show how many steps an action cost.
 */
#include <gtest/gtest.h>

#include "capture_window/editor_checks.hpp"
#include "annotation/editor/commit.hpp"
#include "annotation/editor/group_scope.hpp"
#include "annotation/editor/operations.hpp"
#include "annotation/editor/render_list.hpp"
#include "annotation/editor/style_application.hpp"
#include "annotation/object_geometry.hpp"
#include "annotation/history.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

// Keeps the order of the list, so comparing the result checks stacking as well as membership. The
// first element is the bottom object.
std::vector<Tool> tools_of(const std::vector<AnnotationObject>& objects) {
    std::vector<Tool> tools;
    for (const auto& object : objects)
        tools.push_back(object.tool);
    return tools;
}

// Builds a 50 by 50 box whose top is at y 10. The opacity is a parameter so that two spotlights
// can start out with different looks, which makes the sharing of one look visible.
AnnotationObject spotlight_at(float x, float opacity = 0.5F) {
    AnnotationStyle style = tool_default_style(Tool::Spotlight);
    style.opacity = opacity;
    return box_object(Tool::Spotlight, {x, 10}, {x + 50, 60}, style);
}

// The single region equals the object's own box, so x alone tells two of these mosaics apart.
// EXPECT is used because the fatal ASSERT forms of GoogleTest cannot appear in a function that
// returns a value.
AnnotationObject managed_mosaic(float x) {
    AnnotationObject mosaic = box_object(Tool::Mosaic, {x, 0}, {x + 10, 10});
    EXPECT_TRUE(editor_set_composite_effect(mosaic, {{x, 0, 10, 10}}, true).has_value());
    return mosaic;
}

TEST(EditorRenderList, SpotlightsDrawnFirstGoBeneathAndShareOneLook) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(0));
    editor.gesture = DrawGesture{spotlight_at(100)};
    // The pending spotlight is newer than the rectangle but is already listed beneath it, so the
    // preview has the order that the commit produces.
    EXPECT_EQ(tools_of(editor_render_objects(editor)),
              (std::vector<Tool>{Tool::Spotlight, Tool::Rectangle}));
    ASSERT_TRUE(editor_commit_gesture(editor));
    EXPECT_EQ(editor.document.entries.front().object.tool, Tool::Spotlight);

    // The second one goes on top, and its look is every spotlight's, in the same step.
    editor.gesture = DrawGesture{spotlight_at(300, 0.8F)};
    const auto shown = editor_render_objects(editor);
    EXPECT_EQ(tools_of(shown),
              (std::vector<Tool>{Tool::Spotlight, Tool::Rectangle, Tool::Spotlight}));
    // front() is the older spotlight, drawn at 0.5. It shows 0.8 before anything is committed, so
    // the preview applies the shared look too.
    EXPECT_EQ(shown.front().style.opacity, 0.8F);
    // Counted before the commit, so that steps + 1 covers both the new spotlight and the restyling
    // of the old one. A separate restyle step would give steps + 2.
    const std::size_t steps = editor.document.undo_stack.size();
    ASSERT_TRUE(editor_commit_gesture(editor));
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 1);
    EXPECT_EQ(editor.document.entries.front().object.style.opacity, 0.8F);

    // Restyling one spotlight restyles them all as one undo step.
    editor.tool = Tool::Edit;
    editor_select_in_scope(editor, editor.document.entries.front().id);
    // Starts from the working style after the selection, so that opacity is the one value that
    // differs from it.
    AnnotationStyle dimmer = editor.working_style;
    dimmer.opacity = 0.3F;
    editor_apply_style(editor, dimmer);
    // One step for the second spotlight's commit and one for this restyle, although two objects
    // change.
    EXPECT_EQ(editor.document.undo_stack.size(), steps + 2);
    for (const auto& entry : editor.document.entries) {
        if (entry.object.tool == Tool::Spotlight) {
            EXPECT_EQ(entry.object.style.opacity, 0.3F);
        }
    }
    editor_undo(editor);
    for (const auto& entry : editor.document.entries) {
        if (entry.object.tool == Tool::Spotlight) {
            EXPECT_EQ(entry.object.style.opacity, 0.8F);
        }
    }
    // Undo takes back the remembered spotlight style as well, so the 0.3 does not linger in the
    // tool after the objects have returned to 0.8.
    EXPECT_EQ(editor.tool_styles.at(Tool::Spotlight).opacity, 0.8F);
}

TEST(EditorRenderList, PendingObjectsShowInPlace) {
    AnnotationEditor editor = canvas_editor();
    const ObjectId first = editor_insert_object(editor, rectangle_at(0));
    editor_insert_object(editor, rectangle_at(100));

    // A local fill has no finished pixels while it is pending, so the render list stands in a
    // translucent pen stroke for it. It comes last, above both rectangles.
    AnnotationObject fill =
        new_annotation_object(Tool::LocalFill, {10, 10}, tool_default_style(Tool::LocalFill));
    annotation_push_point(fill, {40, 40});
    editor.gesture = DrawGesture{fill};
    const auto preview = editor_render_objects(editor).back();
    EXPECT_EQ(preview.tool, Tool::Pen);
    EXPECT_EQ(preview.style.color, 0x3399FFu);
    EXPECT_EQ(preview.style.opacity, 0.4F);

    // Assigning the gesture discards the pending fill. The object marked for erasing disappears
    // from the list while the document still holds both rectangles, so 1 of 2 remains.
    editor.gesture = EraseGesture{{first}};
    EXPECT_EQ(editor_render_objects(editor).size(), 1u);

    // Replaces the erase gesture, so the first rectangle is visible again. Moving the working copy
    // by 100 takes its top from 10 to 110, and front() shows that the copy is drawn in the
    // original's place in the stack and not on top.
    editor_begin_object_gesture(editor, first, {0, 10}, ObjectMove{});
    annotation_translate(std::get<ObjectGesture>(editor.gesture).working, 0, 100);
    EXPECT_EQ(editor_render_objects(editor).front().points[0].y, 110.0F);
}

TEST(EditorRenderList, WatermarkInputShowsAboveTheFirstSpotlightOnceItHasText) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(0));
    editor_insert_object(editor, spotlight_at(100));
    editor_insert_object(editor, spotlight_at(200));
    editor_set_tool(editor, Tool::Watermark);
    // Text made of spaces alone counts as no text, so the list has just the three inserted
    // objects.
    editor.watermark.input_text = "   ";
    EXPECT_EQ(editor_render_objects(editor).size(), 3u);

    editor.watermark.input_text = "A";
    const auto shown = editor_render_objects(editor);
    // The preview sits directly above the first spotlight and below the second, so it is neither
    // at the top of the stack nor beneath the spotlights.
    EXPECT_EQ(tools_of(shown), (std::vector<Tool>{Tool::Rectangle, Tool::Spotlight, Tool::Watermark,
                                                  Tool::Spotlight}));
    EXPECT_EQ(shown[2].points, (std::vector<Point>{{10, 10}, {410, 310}}));
    EXPECT_EQ(shown[2].style.opacity, 0.35F);
}

TEST(EditorRenderList, SmartMosaicResultsApplyOnlyToTheirDocument) {
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, Tool::SmartMosaic);
    AnnotationObject old_mosaic = managed_mosaic(0);
    // A distinctive block size, so that the end of the test can tell whether undo restored this
    // mosaic's look or some default.
    old_mosaic.style.block_size = 24;
    const ObjectId old_id = document_insert_object(editor.document, old_mosaic);
    // A copy, not a reference: it has to keep the old state after the entry is changed.
    const AnnotationObject expected = editor.document.entries[0].object;

    SmartMosaicResult result;
    // Read after the insertion above. A stamp taken earlier would already be out of date and the
    // result would be refused for the wrong reason.
    result.change_stamp = editor.document.change_stamp;
    result.expected = {{old_id, expected}};
    result.replace = true;
    result.id = old_id;
    result.object = managed_mosaic(50);
    result.effect = {Tool::Blur, tool_default_style(Tool::Blur)};

    // The copied editor has the same stamp as the result. The translation gets the object alone
    // and cannot touch the document's stamp, so the refusal has to come from comparing the object
    // with the expected one.
    AnnotationEditor moved = editor;
    annotation_translate(moved.document.entries[0].object, 1, 0);
    EXPECT_FALSE(editor_apply_smart_mosaic_result(moved, result)); // an expected object changed

    // A group scope is open when the result arrives. Applying the result has to leave it, which
    // the empty path below confirms.
    editor.group_path = {3};
    ASSERT_TRUE(editor_apply_smart_mosaic_result(editor, result));
    EXPECT_EQ(editor.document.entries[0].object.points[0].x, 50.0F);
    EXPECT_EQ(editor.smart_mosaic_effect.tool, Tool::Blur);
    EXPECT_TRUE(editor.group_path.empty());
    // Applying the same result twice must fail: the first application replaced the object it
    // expects, so a repeated delivery cannot insert or replace anything again.
    EXPECT_FALSE(editor_apply_smart_mosaic_result(editor, result)); // the document moved on

    // Undo brings back the earlier mosaic, and the tool takes its look.
    editor_undo(editor);
    EXPECT_EQ(editor.smart_mosaic_effect.tool, Tool::Mosaic);
    EXPECT_EQ(editor.smart_mosaic_effect.style.block_size, 24u);
    EXPECT_EQ(editor.working_style.block_size, 24u);
}

TEST(EditorChecks, PendingLocalFillCommitsOnlyAsDrawn) {
    AnnotationEditor editor = canvas_editor();
    AnnotationObject fill = new_annotation_object(Tool::LocalFill, {10, 10}, {});
    annotation_push_point(fill, {40, 40});
    editor.gesture = DrawGesture{fill};
    // The ordinary commit refuses a local fill and leaves it pending, so the editor still counts
    // as busy. The fill goes in through the separate commit call below.
    EXPECT_FALSE(editor_commit_gesture(editor));
    EXPECT_TRUE(capture_window::capture_interaction_busy({}, editor));

    AnnotationObject other = fill;
    // One pixel of difference in the second point is enough to make this a different drawing.
    other.points[1].x += 1;
    EXPECT_FALSE(capture_window::editor_commit_pending_local_fill(editor, other));
    // A refused commit keeps the gesture, which is why the matching fill can still be committed on
    // the next line.
    EXPECT_TRUE(editor_pending_local_fill(editor).has_value());
    EXPECT_TRUE(capture_window::editor_commit_pending_local_fill(editor, fill));
    EXPECT_EQ(editor.document.entries.size(), 1u);
    // With the fill committed no gesture makes the editor busy, so the first argument decides: a 2
    // in its second field is still idle and a 3 is busy.
    EXPECT_FALSE(capture_window::capture_interaction_busy({false, 2}, editor));
    EXPECT_TRUE(capture_window::capture_interaction_busy({false, 3}, editor));
}

TEST(EditorChecks, PreparedObjectsNeedAnUnchangedDocument) {
    AnnotationDocument document;
    // Takes the stamp of the empty document. The insertion on the next line makes it stale.
    const capture_window::PreparedObject prepared{rectangle_at(0), document.change_stamp, {}, {}};
    document_insert_object(document, rectangle_at(50));
    EXPECT_FALSE(capture_window::insert_prepared_object(prepared, document, {}, {}, true));
    const capture_window::PreparedObject fresh{rectangle_at(0), document.change_stamp, {}, {}};
    // The same object and an up-to-date stamp are refused when the last argument is false, so a
    // current stamp is necessary but not sufficient.
    EXPECT_FALSE(capture_window::insert_prepared_object(fresh, document, {}, {}, false));
    EXPECT_TRUE(capture_window::insert_prepared_object(fresh, document, {}, {}, true));
    // The rectangle at 50 and the one accepted insertion; the two refusals added nothing.
    EXPECT_EQ(document.entries.size(), 2u);
}

TEST(EditorChecks, TextTargetsLapseWhenTheScopeChanges) {
    AnnotationEditor editor = canvas_editor();
    AnnotationObject text = box_object(Tool::Text, {10, 10}, {80, 40});
    text.text = "a";
    add_grouped(editor, {{2}, {2}});
    // Puts the text into the first grouped entry while keeping its id and group. The target below
    // refers to this entry as id 1.
    editor.document.entries[0].object = text;
    editor.tool = Tool::Text;
    // Reads the editor at the time of the call, so calling it again after a change of scope gives
    // a target for the new scope, while earlier targets keep what they recorded.
    const auto take_target = [&] {
        return capture_window::TextEditTarget{1,
                              text,
                              editor.crop_rect,
                              editor.document.change_stamp,
                              editor_current_scope(editor),
                              editor.scope_generation,
                              {12.5F, -3.5F}};
    };
    const capture_window::TextEditTarget before = take_target();
    EXPECT_TRUE(capture_window::text_edit_target_valid(before, editor));

    editor_select_in_scope(editor, 1);
    ASSERT_TRUE(editor_enter_group(editor));
    // Set to Text again so that the tool is not what makes the old target invalid; entering the
    // group is.
    editor.tool = Tool::Text;
    EXPECT_FALSE(capture_window::text_edit_target_valid(before, editor));
    const capture_window::TextEditTarget inside = take_target();
    // Picking a valid target also selects its object, as the next line checks.
    EXPECT_TRUE(capture_window::pick_text_edit_target(inside, editor));
    EXPECT_EQ(editor.selected, std::optional<ObjectId>(1));

    // The pointer (12.5, -3.5) rounds halves away from zero, giving (13, -4). Truncation would
    // give (12, -3), which is the point refused next.
    EXPECT_TRUE(capture_window::text_target_at_point(inside, capture_window::PixelPoint{13, -4}));
    EXPECT_FALSE(capture_window::text_target_at_point(inside, capture_window::PixelPoint{12, -3}));
    EXPECT_FALSE(capture_window::text_target_at_point(inside, std::nullopt));
    capture_window::TextEditTarget odd = inside;
    // Values that do not fit an integer still have to give a defined pixel: NaN becomes 0, and
    // 3e12 is limited to the largest 32-bit value, 2147483647.
    odd.pointer = {std::nanf(""), 3e12F};
    EXPECT_TRUE(capture_window::text_target_at_point(odd, capture_window::PixelPoint{0, 2147483647}));
}

TEST(EditorChecks, CompositeEffectRegions) {
    const char* invalid = "复合效果需要有效的马赛克/模糊区域（最多4096个）";
    const char* overflow = "复合效果区域范围无效或溢出";
    struct Case {
        Tool tool;
        std::vector<RegionRect> regions;
        const char* error;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A null error marks the case that must succeed. The rest fail on the tool, an empty list,
    // 4097 regions against the limit of 4096, a zero width or an infinite position. In the last
    // case both regions are finite, but the span from -3e38 to 3e38 exceeds the float range, so
    // the overflow message is expected instead.
    const Case cases[] = {
        {Tool::Blur, {{0, 0, 10, 10}, {30, 5, 10, 20}}, nullptr},
        {Tool::Rectangle, {{0, 0, 10, 10}}, invalid},
        {Tool::Mosaic, {}, invalid},
        {Tool::Mosaic, std::vector<RegionRect>(4097, RegionRect{0, 0, 1, 1}), invalid},
        {Tool::Mosaic, {{0, 0, 0, 10}}, invalid},
        {Tool::Mosaic, {{inf, 0, 1, 1}}, invalid},
        {Tool::Mosaic, {{-3e38F, 0, 1, 1}, {3e38F, 0, 1, 1}}, overflow},
    };
    for (const Case& c : cases) {
        AnnotationObject object = box_object(c.tool, {0, 0}, {5, 5});
        // A rotation other than zero, so that the reset to 0 on success can be seen.
        object.rotation = 12;
        const auto result = editor_set_composite_effect(object, c.regions, true);
        if (c.error == nullptr) {
            ASSERT_TRUE(result.has_value());
            // The object takes the union of its regions in place of its 5 by 5 box: the right edge
            // is 30 + 10 = 40 and the bottom is 5 + 20 = 25.
            EXPECT_EQ(object.points, (std::vector<Point>{{0, 0}, {40, 25}}));
            EXPECT_EQ(object.rotation, 0.0F);
            EXPECT_TRUE(annotation_is_managed_effect(object));
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().message().zh, c.error);
        }
    }
    // A union that cannot be computed comes back as an empty rectangle, so NaN does not spread
    // into later geometry.
    EXPECT_EQ(region_union_bounds({{std::nanf(""), 0, 1, 1}}), (Rect{}));
}

TEST(EditorChecks, WatermarkTurnsAsOneStep) {
    AnnotationEditor editor = canvas_editor();
    const ObjectId id =
        editor_insert_object(editor, box_object(Tool::Watermark, {0, 0}, {100, 50}));
    editor.document.entries[0].object.text = "mark";
    editor_set_tool(editor, Tool::Watermark);
    // Choosing the tool adopts the watermark already in the document as the layer to edit. The
    // rotations below act on it.
    ASSERT_EQ(editor.watermark.layer, std::optional<ObjectId>(id));
    const std::uint64_t token = editor.watermark.input_token;
    editor.watermark.input_text = "typed";

    editor_rotate_selection(editor, 30);
    // Turning the watermark closes the open text input and raises its token, so an identity taken
    // before the turn no longer matches.
    EXPECT_FALSE(editor.watermark.input_text.has_value());
    EXPECT_GT(editor.watermark.input_token, token);
    EXPECT_EQ(editor.document.entries[0].object.rotation, 30.0F);
    // The insertion and the turn.
    EXPECT_EQ(editor.document.undo_stack.size(), 2u);
    // Passing false makes 0 the new angle itself: the result is 0, where adding 0 would have left
    // 30. This is the third undo step.
    rotate_watermark_object(editor, false, 0);
    EXPECT_EQ(editor.document.entries[0].object.rotation, 0.0F);
    // A turn this small is dropped, so the stack stays at three and no step appears that changes
    // nothing visible.
    rotate_watermark_object(editor, true, 0.00005F);
    EXPECT_EQ(editor.document.undo_stack.size(), 3u);

    // A stale input identity cannot close the current input.
    editor.watermark.input_text = "x";
    // A copy of the current identity. Lowering the token by one in it leaves the editor's own
    // token alone.
    WatermarkInputIdentity stale = watermark_input_identity(editor.watermark);
    --stale.input_token;
    EXPECT_FALSE(close_watermark_input(editor.watermark, stale));
    EXPECT_TRUE(
        close_watermark_input(editor.watermark, watermark_input_identity(editor.watermark)));
    EXPECT_FALSE(editor.watermark.input_text.has_value());
}

TEST(EditorChecks, RadiusHandleFixture) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(0));
    const ObjectId id = capture_window::build_radius_handle_fixture(editor, 10, 20, Tool::Spotlight);
    // Fatal on failure, because the second entry is read by index below.
    ASSERT_EQ(editor.document.entries.size(), 2u);
    const AnnotationObject& first = *document_find_object(editor.document, id);
    EXPECT_EQ(first.points[0], (Point{160, 150}));
    EXPECT_EQ(first.rotation, 27.0F);
    EXPECT_EQ(first.style.radius, 0.0F);
    EXPECT_EQ(editor.document.entries[1].object.style.radius, 9.0F);
    // The fixture leaves one undone step behind, so redo is available in the state it builds.
    EXPECT_EQ(editor.document.redo_stack.size(), 1u);
    EXPECT_EQ(editor.tool, Tool::Edit);
    EXPECT_EQ(editor.selected, std::optional<ObjectId>(id));
    EXPECT_EQ(editor.working_style.color, 0xF04B66u);
}

} // namespace
} // namespace brivanta::annotation
