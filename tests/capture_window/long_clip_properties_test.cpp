#include "capture_window/long_clip_properties.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "annotation/editor/operations.hpp"
#include "annotation/object.hpp"

namespace brivanta::capture_window {
namespace {

using annotation::Tool;

annotation::AnnotationEditor editor_with_tool(Tool tool) {
    auto editor = annotation::new_annotation_editor({0, 0, 800, 3000}, annotation::EditorRect{0, 0, 800, 3000});
    annotation::editor_set_tool(editor, tool);
    return editor;
}

// The style controls stand over the panel's spacer: 284 − 14 from the right edge, below the top
// bar (half the height less 64, at most 48), the panel's 14-px padding and its 37-px header, and
// 28 px narrower than the panel. The row's height is whole 32-px lines 4 px apart, 5 px padding.
TEST(LongClipStyleBar, StandsInsideThePanelBelowItsHeaderOnlyForToolsWithStyles) {
    struct Case {
        const char* name;
        Tool tool;
        float width, height;
        bool open;
        std::optional<core::PointF> at;
    };
    const Case cases[] = {
        {"rectangle, tall window", Tool::Rectangle, 1200, 800, true, core::PointF{1200 - 284 + 14, 48 + 14 + 37}},
        {"arrow, short window", Tool::Arrow, 1000, 120, true, core::PointF{1000 - 284 + 14, (120 - 64) / 2.0f + 14 + 37}},
        {"text at the narrowest wide window", Tool::Text, 760, 500, true, core::PointF{760 - 284 + 14, 48 + 14 + 37}},
        {"panel closed", Tool::Rectangle, 1200, 800, false, std::nullopt},
        {"window too narrow for the panel", Tool::Rectangle, 759, 800, true, std::nullopt},
        {"Select mode", Tool::Edit, 1200, 800, true, std::nullopt},
        {"Clip", Tool::Crop, 1200, 800, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto bar = long_clip_style_bar(editor_with_tool(c.tool), c.width, c.height, c.open);
        ASSERT_EQ(bar.has_value(), c.at.has_value());
        if (!bar) continue;
        EXPECT_FLOAT_EQ(bar->rect.x, c.at->x);
        EXPECT_FLOAT_EQ(bar->rect.y, c.at->y);
        EXPECT_FLOAT_EQ(bar->rect.width, 284 - 28);
        const float lines = (bar->rect.height - 10 + 4) / 36;
        EXPECT_GE(lines, 1);
        EXPECT_FLOAT_EQ(lines, std::round(lines));
    }
}

// With Select, a focused object brings its own tool's controls.
TEST(LongClipStyleBar, AFocusedObjectShowsItsToolsControlsInSelectMode) {
    auto editor = editor_with_tool(Tool::Edit);
    auto object = annotation::new_annotation_object(Tool::Ellipse, {40, 900}, annotation::AnnotationStyle{});
    object.points = {{40, 900}, {160, 980}};
    editor.selected = annotation::editor_insert_object(editor, std::move(object));
    const auto focused = long_clip_style_bar(editor, 1200, 800, true);
    ASSERT_TRUE(focused);
    EXPECT_FLOAT_EQ(focused->rect.x, 930);
    editor.selected.reset();
    EXPECT_FALSE(long_clip_style_bar(editor, 1200, 800, true));
}

}  // namespace
}  // namespace brivanta::capture_window
