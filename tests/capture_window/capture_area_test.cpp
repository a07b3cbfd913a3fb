/*
 * Checks that apply_capture_area sets the editor's area, returns true only for a change, and goes
 * back to the Crop tool unless SmartMosaic is chosen.
 */
#include "capture_window/capture_area.hpp"

#include <gtest/gtest.h>

#include "annotation/editor/operations.hpp"

namespace brivanta::capture_window {
namespace {

using annotation::EditorRect;
using annotation::Tool;

TEST(ApplyCaptureArea, ChangesTheEditorOnceAndKeepsTheSmartMosaicTool) {
    auto editor = annotation::new_annotation_editor({0, 0, 1920, 1080}, std::nullopt);
    annotation::editor_set_tool(editor, Tool::Rectangle);
    EXPECT_TRUE(apply_capture_area(editor, {0, 0, 1920, 1080}));
    EXPECT_EQ(editor.area, (EditorRect{0, 0, 1920, 1080}));
    EXPECT_EQ(editor.tool, Tool::Crop);  // back to selecting an area
    // The same area again is no change.
    EXPECT_FALSE(apply_capture_area(editor, {0, 0, 1920, 1080}));

    annotation::editor_set_tool(editor, Tool::SmartMosaic);
    EXPECT_TRUE(apply_capture_area(editor, {100, 0, 800, 600}));
    EXPECT_EQ(editor.tool, Tool::SmartMosaic);
    EXPECT_EQ(editor.area, (EditorRect{100, 0, 800, 600}));

    // Areas that leave the canvas or are empty are refused without a change.
    for (const image::PixelRect rect : {image::PixelRect{1, 0, 1920, 1080}, image::PixelRect{0, 0, 0, 10}, image::PixelRect{4'294'967'295u, 0, 1, 1}}) {
        // The first ends at x 1921, one past the canvas; the second has no width; in the third,
        // 4294967295 + 1 wraps to 0 in 32 bits, so a plain sum would seem to fit.
        EXPECT_FALSE(apply_capture_area(editor, rect));
    }
    EXPECT_EQ(editor.area, (EditorRect{100, 0, 800, 600}));
}

}  // namespace
}  // namespace brivanta::capture_window
