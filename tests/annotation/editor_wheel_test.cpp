/*
 * Follows a wheel notch from the choice of what it changes to the edit it leaves behind.
 * editor_wheel_target picks a StyleStepKind from the tool, the selection and the modifier keys,
 * and editor_wheel_adjust applies the steps to a style or to the area. The numeric limits are
 * tested separately through step_style_parameter, which returns a new style and needs no editor.
 * Notches that share a merge key end up in one undo step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "annotation/editor/operations.hpp"
#include "annotation/editor/style_step.hpp"
#include "annotation/editor/wheel.hpp"
#include "annotation/history.hpp"
#include "editor_fixture.hpp"

namespace brivanta::annotation {
namespace {

using namespace testing;

// Builds a default style with one change, so it can be written inside a table row. The parameter
// is a plain function pointer, so only lambdas without captures fit.
AnnotationStyle with(void (*set)(AnnotationStyle&)) {
    AnnotationStyle style;
    set(style);
    return style;
}

TEST(StyleStep, ValuesStepWithinTheirToolsBounds) {
    struct Case {
        const char* name;
        StyleStepKind kind;
        Tool tool;
        AnnotationStyle style;
        std::int32_t step;
        // Reads back the one field the row is about, as a float, so that integer block sizes and
        // fractional opacities share a single comparison.
        float (*read)(const AnnotationStyle&);
        float expected;
    };
    const auto width = [](const AnnotationStyle& s) { return s.width; };
    const auto opacity = [](const AnnotationStyle& s) { return s.opacity; };
    const auto font = [](const AnnotationStyle& s) { return s.font_size; };
    const auto block = [](const AnnotationStyle& s) { return static_cast<float>(s.block_size); };
    // Limits differ by tool. A pen at 60 is not pulled down by a step up, and a step down gives
    // 59, but a local fill at 60 drops straight to 50. An eraser at 8 rises to 12 even when
    // stepping down. Opacity moves by 0.01 and stops at 1: 0.994 + 0.01 would be 1.004. Block
    // sizes end at 2 and 64. Kinds that do not suit the tool, and Area or None, leave the style as
    // it was.
    const Case cases[] = {
        {"pen 60 up stays", StyleStepKind::Width, Tool::Pen, with([](AnnotationStyle& s) { s.width = 60; }), 1, width, 60},
        {"pen 60 down", StyleStepKind::Width, Tool::Pen, with([](AnnotationStyle& s) { s.width = 60; }), -1, width, 59},
        {"eraser 8 plain", StyleStepKind::Width, Tool::Eraser, with([](AnnotationStyle& s) { s.width = 8; }), -1, width, 12},
        {"local fill 0.5", StyleStepKind::Width, Tool::LocalFill, with([](AnnotationStyle& s) { s.width = 0.5F; }), 1, width, 1.5F},
        {"local fill 60", StyleStepKind::Width, Tool::LocalFill, with([](AnnotationStyle& s) { s.width = 60; }), -1, width, 50},
        {"opacity 0.35", StyleStepKind::Opacity, Tool::Pen, with([](AnnotationStyle& s) { s.opacity = 0.35F; }), 1, opacity, 0.36F},
        {"opacity 0.994", StyleStepKind::Opacity, Tool::Pen, with([](AnnotationStyle& s) { s.opacity = 0.994F; }), 1, opacity, 1.0F},
        {"opacity full", StyleStepKind::Opacity, Tool::Pen, AnnotationStyle{}, 5, opacity, 1.0F},
        {"block 100", StyleStepKind::BlockSize, Tool::Mosaic, with([](AnnotationStyle& s) { s.block_size = 100; }), 1, block, 64},
        {"block 2", StyleStepKind::BlockSize, Tool::Mosaic, with([](AnnotationStyle& s) { s.block_size = 2; }), -3, block, 2},
        {"block local fill", StyleStepKind::BlockSize, Tool::LocalFill, AnnotationStyle{}, 5, block, 16},
        {"font 100 down", StyleStepKind::FontSize, Tool::Text, with([](AnnotationStyle& s) { s.font_size = 100; }), -1, font, 99},
        {"font 100 up", StyleStepKind::FontSize, Tool::Text, with([](AnnotationStyle& s) { s.font_size = 100; }), 1, font, 100},
        {"area", StyleStepKind::Area, Tool::Crop, AnnotationStyle{}, 3, width, 4},
        {"none", StyleStepKind::None, Tool::Pen, AnnotationStyle{}, 3, width, 4},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.read(step_style_parameter(c.kind, c.style, c.tool, c.step)), c.expected) << c.name;
    AnnotationStyle nan;
    nan.width = std::nanf("");
    // NaN passes through the limits unchanged; it is not turned into the minimum or maximum width.
    EXPECT_TRUE(std::isnan(step_style_parameter(StyleStepKind::Width, nan, Tool::Pen, 1).width));
}

TEST(StyleStep, RadiusStepsFollowTheToolsRadius) {
    AnnotationStyle corners;
    corners.rectangle_radii = std::array<float, 4>{4, 8, 12, 16};
    // Stepping uneven corners makes them equal: the first corner's 4 plus 1 gives 5, which is
    // written to all four and to radius.
    const AnnotationStyle rect = step_style_parameter(StyleStepKind::Radius, corners, Tool::Rectangle, 1);
    EXPECT_EQ(rect.radius, 5.0F);
    EXPECT_EQ(rect.rectangle_radii, (std::array<float, 4>{5, 5, 5, 5}));
    AnnotationStyle mosaic;
    mosaic.radius = 3;
    // For a mosaic the same step kind changes effect_radius and leaves the corner radius of 3
    // alone.
    const AnnotationStyle m = step_style_parameter(StyleStepKind::Radius, mosaic, Tool::Mosaic, 2);
    EXPECT_EQ(m.effect_radius, 2.0F);
    EXPECT_EQ(m.radius, 3.0F);
}

TEST(StyleStep, HighlighterBlendTakesItsOpacityOnlyWhenItChanges) {
    AnnotationEditor editor = canvas_editor();
    editor_set_tool(editor, Tool::Highlighter);
    // Switching the blend brings its own opacity along, 96/255 or about 0.38 for Alpha and 1 for
    // Multiply.
    apply_style_edit(editor, style_edit_highlighter_blend(HighlighterBlend::Alpha));
    EXPECT_EQ(editor.working_style.highlighter_blend, HighlighterBlend::Alpha);
    EXPECT_FLOAT_EQ(editor.working_style.opacity, 96.0F / 255.0F);
    apply_style_edit(editor, style_edit_highlighter_blend(HighlighterBlend::Multiply));
    EXPECT_EQ(editor.working_style.opacity, 1.0F);
    // An opacity set by hand has to survive choosing the blend that is already active, otherwise a
    // repeated click would reset it to 1.
    editor.working_style.opacity = 0.6F;
    apply_style_edit(editor, style_edit_highlighter_blend(HighlighterBlend::Multiply));
    EXPECT_EQ(editor.working_style.opacity, 0.6F);
}

TEST(EditorWheel, TargetsFollowTheToolAndTheModifiers) {
    struct Case {
        Tool tool;
        bool shift;
        bool ctrl;
        StyleStepKind expected;
    };
    // Shift selects the radius where the tool has one and otherwise acts like a plain notch, as
    // with the pen. Ctrl reaches a second value, such as the width of a spotlight, and gives None
    // for a pen, which has no such value. Edit also gives None here because nothing is selected.
    const Case cases[] = {
        {Tool::Crop, false, false, StyleStepKind::Area},
        {Tool::Edit, false, false, StyleStepKind::None},
        {Tool::Pen, false, false, StyleStepKind::Width},
        {Tool::Text, false, false, StyleStepKind::FontSize},
        {Tool::Spotlight, false, false, StyleStepKind::Opacity},
        {Tool::Mosaic, false, false, StyleStepKind::BlockSize},
        {Tool::Rectangle, true, false, StyleStepKind::Radius},
        {Tool::Pen, true, false, StyleStepKind::Width},
        {Tool::Mosaic, false, true, StyleStepKind::BlockSize},
        {Tool::Spotlight, false, true, StyleStepKind::Width},
        {Tool::Pen, false, true, StyleStepKind::None},
        {Tool::LocalFill, true, true, StyleStepKind::Width},
        {Tool::SmartMosaic, false, false, StyleStepKind::BlockSize},
    };
    for (const Case& c : cases) {
        AnnotationEditor editor = canvas_editor();
        editor.tool = c.tool;
        EXPECT_EQ(editor_wheel_target(editor, c.shift, c.ctrl), c.expected)
            << static_cast<int>(c.tool) << c.shift << c.ctrl;
    }
}

TEST(EditorWheel, ShiftOverASelectedRectangleStepsItsRadius) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, rectangle_at(100));
    editor_set_tool(editor, Tool::Edit);
    editor_select_in_scope(editor, 1);
    // With the Edit tool the selected object decides the target, so a rectangle answers as the
    // Rectangle tool would.
    EXPECT_EQ(editor_wheel_target(editor, true, false), StyleStepKind::Radius);
    EXPECT_EQ(editor_wheel_target(editor, false, false), StyleStepKind::Width);
    // The step goes to the object and to the working style together, so the next rectangle drawn
    // starts from the same radius.
    EXPECT_TRUE(editor_wheel_adjust(editor, StyleStepKind::Radius, 3, 7, {}, 6));
    EXPECT_EQ(editor.document.entries[0].object.style.radius, 3.0F);
    EXPECT_EQ(editor.working_style.radius, 3.0F);
}

TEST(EditorWheel, OneMergeKeyMakesOneUndoStep) {
    AnnotationEditor editor = canvas_editor();
    editor_insert_object(editor, box_object(Tool::Arrow, {10, 10}, {100, 100}));
    editor_set_tool(editor, Tool::Edit);
    editor_select_in_scope(editor, 1);
    for (int notch = 0; notch < 10; ++notch)
        EXPECT_TRUE(editor_wheel_adjust(editor, StyleStepKind::Width, 1, 42, {}, 6));
    EXPECT_EQ(editor.document.entries[0].object.style.width, 14.0F);
    EXPECT_EQ(editor.document.undo_stack.size(), 2u);
    // The merge token must not outlive the call, or a later unrelated style change could be merged
    // into this step.
    EXPECT_FALSE(editor.style_merge_token);
    editor_undo(editor);
    EXPECT_EQ(editor.document.entries[0].object.style.width, 4.0F);
}

TEST(EditorWheel, AreaEdgesMoveUnderThePointerWithinTheCanvas) {
    struct Case {
        PixelPoint pointer;
        std::int32_t steps;
        EditorRect area;
        EditorRect expected;
    };
    // The right edge lies at 10 + 400 = 410, so a pointer there changes only the width. At 795 the
    // pointer is 5 short of the edge at 800 and still counts as on it, but the canvas leaves no
    // room to grow. Inside the area all four sides move by 5, adding 10 to each dimension. With -3
    // on the left edge, x goes to 13 and the width to 397, so the right edge stays at 410.
    const Case cases[] = {
        {{410, 100}, 5, {10, 10, 400, 300}, {10, 10, 405, 300}},   // right edge only
        {{795, 100}, 50, {400, 10, 400, 300}, {400, 10, 400, 300}}, // already at the canvas edge
        {{200, 100}, 5, {10, 10, 400, 300}, {5, 5, 410, 310}},      // inside: every side, within room
        {{10, 100}, -3, {10, 10, 400, 300}, {13, 10, 397, 300}},  // the left edge moves inwards
        {{900, 100}, 5, {10, 10, 400, 300}, {10, 10, 400, 300}},  // outside: nothing
    };
    for (const Case& c : cases) {
        AnnotationEditor editor = canvas_editor();
        editor.area = c.area;
        editor_wheel_adjust(editor, StyleStepKind::Area, c.steps, std::nullopt, c.pointer, 6);
        EXPECT_EQ(editor.area, std::optional<EditorRect>(c.expected)) << c.pointer.x;
    }
}

TEST(EditorWheel, GrowingTheAreaStaysInsideTheCanvas) {
    AnnotationEditor editor = canvas_editor();
    editor.area = EditorRect{2, 10, 400, 300};
    EXPECT_TRUE(editor_grow_area(editor, 5));
    // The width gains its full 10 although only 2 are free on the left: x stops at 0 and the right
    // edge takes up the rest, moving from 402 to 410.
    EXPECT_EQ(editor.area, (std::optional<EditorRect>{EditorRect{0, 5, 410, 310}}));
    editor.area = EditorRect{10, 10, 3, 3};
    EXPECT_TRUE(editor_grow_area(editor, -5));
    // Shrinking stops at 1 by 1 around the middle, so 3 by 3 at 10 becomes 1 by 1 at 11. After
    // that a further shrink changes nothing and returns false.
    EXPECT_EQ(editor.area, (std::optional<EditorRect>{EditorRect{11, 11, 1, 1}}));
    EXPECT_FALSE(editor_grow_area(editor, -1));
}

} // namespace
} // namespace brivanta::annotation
