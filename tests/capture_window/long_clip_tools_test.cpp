/*
 * Pins down how the clip editor's tools column and palettes are derived from the toolbar
 * configuration, the editor's tool and selection, and the open palette. Buttons and digit keys
 * yield a ClipToolAction, and apply_clip_tool_action turns that into a change of view.editor.tool
 * or view.state.open_popup. The last test follows a picked tool on into pointer handling, where it
 * decides who gets a press on the image.
 */
#include "capture_window/long_clip_tools.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "annotation/editor/operations.hpp"
#include "long_clip/clip_input.hpp"
#include "long_clip/long_clip_commands.hpp"
#include "settings/ui_language.hpp"

namespace brivanta::capture_window {
namespace {

using annotation::Tool;
using Kind = ClipToolAction::Kind;

constexpr std::uint8_t kNone = long_clip::kNoClipPopup;

// A 300 × 4000 clip in a 1000 × 800 view, with nothing cut. The document must be initialised
// before the view is fitted, and the pointer test relies on the fitted offset and zoom. EXPECT is
// used because ASSERT cannot return from a function that yields a value.
long_clip::LongClipView clip_view() {
    const annotation::EditorRect canvas{0, 0, 300, 4000};
    long_clip::LongClipView view{annotation::new_annotation_editor(canvas, canvas), {}, {}, {1000, 800, 1}, std::nullopt};
    EXPECT_TRUE(long_clip::init_document_long_clip(view.editor, long_clip::new_long_clip(300, 4000, false).value()));
    long_clip::fit_long_clip_view(view);
    return view;
}

// Looks a button up by id rather than by position. The reference points into the caller's vector,
// so that vector must outlive it.
const ClipToolButton& button(const std::vector<ClipToolButton>& buttons, std::uint32_t id) {
    const auto found = std::ranges::find(buttons, id, &ClipToolButton::id);
    EXPECT_NE(found, buttons.end()) << id;
    return *found;
}

// Grouped, the column holds one button per group the configuration reaches, in its order, with
// the digits from 3; a lasso entry always says 9.
TEST(LongClipTools, GroupedEntriesAreNumberedFromThreeAndTheLassoSaysNine) {
    // Five tools make three entries: Arrow brings in Lines first, Rectangle brings in Shapes,
    // Polyline and Ellipse join groups already placed, and Lasso stands alone.
    const toolbar::ToolbarConfig config{{Tool::Arrow, Tool::Rectangle, Tool::Polyline, Tool::Lasso, Tool::Ellipse}, true};
    const annotation::AnnotationEditor editor = clip_view().editor;
    const auto buttons = clip_tool_column_buttons(editor, config, kNone);
    std::vector<std::uint32_t> ids;
    for (const auto& b : buttons) ids.push_back(b.id);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{50, 51, 60, 61, 62, 90}));
    EXPECT_EQ(button(buttons, 60).tooltip, (core::BilingualText{"线条工具 · 3", "Lines tools · 3"}));
    EXPECT_EQ(button(buttons, 60).icon, "icons/arrow.svg");
    // The button id follows the place in the column, while the action carries the group's own
    // index: Lines is first here, at 60, yet opens palette 1.
    EXPECT_EQ(button(buttons, 60).action, (ClipToolAction{Kind::toggle_palette, 1}));
    EXPECT_TRUE(button(buttons, 60).badge);
    EXPECT_EQ(button(buttons, 61).tooltip, (core::BilingualText{"形状工具 · 4", "Shapes tools · 4"}));
    EXPECT_EQ(button(buttons, 62).label, (core::BilingualText{"套索", "Lasso"}));
    EXPECT_EQ(button(buttons, 62).tooltip, (core::BilingualText{"套索 · 9", "Lasso · 9"}));
    EXPECT_EQ(button(buttons, 62).action, (ClipToolAction{Kind::select_tool, static_cast<std::uint8_t>(Tool::Lasso)}));
    EXPECT_FALSE(button(buttons, 62).badge);
    // Fresh, the editor cuts: Clip is on, nothing else.
    EXPECT_TRUE(button(buttons, 50).selected);
    EXPECT_FALSE(button(buttons, 51).selected);
    EXPECT_FALSE(button(buttons, 61).selected);
    // Ungrouped, every tool is its own entry.
    const auto single = clip_tool_column_buttons(editor, {{Tool::Arrow, Tool::Rectangle}, false}, kNone);
    // Rectangle is at index 1, so it gets id 60 + 1 and digit 3 + 1.
    EXPECT_EQ(button(single, 61).tooltip.en, "Rectangle · 4");
    EXPECT_EQ(button(single, 61).icon, "icons/rectangle.svg");
}

// A selected rectangle makes Shapes the active group while the editor's own tool is still Clip,
// and Clip is not shown as active; the open palette highlights its button.
TEST(LongClipTools, TheFocusedAnnotationDecidesWhichToolIsActive) {
    long_clip::LongClipView view = clip_view();
    annotation::AnnotationObject rectangle;
    rectangle.tool = Tool::Rectangle;
    rectangle.points = {{10, 10}, {60, 40}};
    const annotation::ObjectId id = annotation::editor_insert_object(view.editor, rectangle);
    ASSERT_TRUE(annotation::editor_select_in_scope(view.editor, id));
    // Selecting must leave the editor's own tool alone; otherwise the Rectangle below could come
    // from the tool instead of the selection.
    ASSERT_EQ(view.editor.tool, Tool::Crop);
    EXPECT_EQ(effective_clip_tool(view.editor), Tool::Rectangle);
    const auto buttons = clip_tool_column_buttons(view.editor, {{Tool::Rectangle, Tool::Arrow}, true}, 0);
    EXPECT_FALSE(button(buttons, 50).selected);
    EXPECT_TRUE(button(buttons, 60).selected);
    EXPECT_TRUE(button(buttons, 60).highlighted);
    EXPECT_FALSE(button(buttons, 61).selected);
    EXPECT_FALSE(button(buttons, 90).highlighted);
}

// The cases agree with a width of the canvas less 24, held between 160 and 288, cells of half the
// width less 32, and a height of the canvas less 24 but at least 80. A canvas 250 wide gives 226
// and cells of (226 - 32) / 2 = 97. The lower limits win over the canvas: 150 wide still gives
// 160, and 90 high gives 80.
TEST(LongClipTools, ThePaletteKeepsWithinTheCanvasAndSplitsIntoTwoColumns) {
    struct Case {
        core::RectF canvas;
        float width, cell, max_height;
    };
    for (const Case c : {Case{{70, 48, 150, 600}, 160, 64, 576}, Case{{70, 48, 400, 90}, 288, 128, 80},
                         Case{{70, 48, 250, 300}, 226, 97, 276}}) {
        const ClipToolPaletteLayout at = clip_tool_palette_layout(c.canvas);
        EXPECT_EQ(at.left, c.canvas.x + 12);
        EXPECT_EQ(at.top, c.canvas.y + 12);
        EXPECT_EQ(at.width, c.width) << c.canvas.width;
        EXPECT_EQ(at.cell_width, c.cell) << c.canvas.width;
        EXPECT_EQ(at.max_height, c.max_height) << c.canvas.height;
    }
}

TEST(LongClipTools, TheLibraryHoldsEveryGroupThenTheLasso) {
    const auto library = clip_tool_palette(kClipLibraryPalette);
    ASSERT_TRUE(library);
    EXPECT_EQ(library->title, (core::BilingualText{"全部标注工具", "All annotation tools"}));
    ASSERT_EQ(library->sections.size(), 7u);
    EXPECT_EQ(library->sections[5].title, (core::BilingualText{"擦除", "Erase"}));
    // Button ids step by ten for each group's section, so index 5 starts at 300 + 50. The lasso
    // keeps 390 although its section index is 6.
    EXPECT_EQ(library->sections[5].first_button, 350u);
    EXPECT_EQ(library->sections[6].tools, (std::vector<Tool>{Tool::Lasso}));
    EXPECT_EQ(library->sections[6].first_button, 390u);
    for (const auto& section : library->sections)
        EXPECT_EQ(std::ranges::count(section.tools, Tool::SmartMosaic), 0);
    const auto lines = clip_tool_palette(1);
    ASSERT_TRUE(lines);
    ASSERT_EQ(lines->sections.size(), 1u);
    EXPECT_EQ(lines->sections[0].tools, (std::vector<Tool>{Tool::Arrow, Tool::Polyline}));
    // Shown alone, a group counts from 300 whatever its index, because numbering follows the place
    // within the palette.
    EXPECT_EQ(lines->sections[0].first_button, 300u);
    EXPECT_FALSE(clip_tool_palette(kNone));
}

// A group's button opens its palette and closes it again; picking a tool closes it too.
TEST(LongClipTools, PaletteButtonsToggleAndPickingAToolClosesThePalette) {
    long_clip::LongClipView view = clip_view();
    apply_clip_tool_action(view, {Kind::toggle_palette, 1});
    EXPECT_EQ(view.state.open_popup, 1);
    // Toggling a different palette replaces the open one in a single step; only repeating the same
    // index closes it.
    apply_clip_tool_action(view, {Kind::toggle_palette, kClipLibraryPalette});
    EXPECT_EQ(view.state.open_popup, kClipLibraryPalette);
    apply_clip_tool_action(view, {Kind::toggle_palette, kClipLibraryPalette});
    EXPECT_EQ(view.state.open_popup, kNone);
    apply_clip_tool_action(view, {Kind::toggle_palette, 1});
    apply_clip_tool_action(view, {Kind::select_tool, static_cast<std::uint8_t>(Tool::Arrow)});
    EXPECT_EQ(view.state.open_popup, kNone);
    EXPECT_EQ(view.editor.tool, Tool::Arrow);
}

TEST(LongClipTools, DigitsPickFromTheColumn) {
    const toolbar::ToolbarConfig config{{Tool::Rectangle, Tool::Ellipse, Tool::Arrow, Tool::Text}, true};
    const auto tool = [](Tool t) { return ClipToolAction{Kind::select_tool, static_cast<std::uint8_t>(t)}; };
    struct Case {
        const char* key;
        std::optional<ClipToolAction> expected;
    };
    // A digit counts column entries, not tools or group indexes. Rectangle and Ellipse share
    // Shapes at 3, Arrow puts Lines at 4, and Text comes third at 5 but opens palette 3. With no
    // fourth entry, 6 gives nothing, as do a letter and the two-character "10".
    for (const Case& c : {Case{"1", tool(Tool::Crop)}, Case{"2", tool(Tool::Edit)}, Case{"9", tool(Tool::Lasso)},
                          Case{"0", ClipToolAction{Kind::toggle_palette, kClipLibraryPalette}},
                          Case{"3", ClipToolAction{Kind::toggle_palette, 0}}, Case{"5", ClipToolAction{Kind::toggle_palette, 3}},
                          Case{"6", std::nullopt}, Case{"a", std::nullopt}, Case{"10", std::nullopt}})
        EXPECT_EQ(clip_tool_digit_action(c.key, config), c.expected) << c.key;
    // Ungrouped, the same digit selects the tool itself instead of toggling a palette.
    EXPECT_EQ(clip_tool_digit_action("4", {{Tool::Rectangle, Tool::Arrow}, false}), tool(Tool::Arrow));
}

// With a drawing tool the image is the annotation editor's: a press inside it starts no band,
// while the rail beside it still selects one.
TEST(LongClipTools, ADrawingToolLeavesTheImageToTheAnnotationEditor) {
    long_clip::LongClipView view = clip_view();
    apply_clip_tool_action(view, {Kind::select_tool, static_cast<std::uint8_t>(Tool::Rectangle)});
    const float x = view.viewport.offset_x, y = view.viewport.offset_y;
    const float zoom = view.viewport.zoom;
    // Image point (150, 400) is scaled by the zoom and shifted by the offset into view
    // coordinates. An unhandled press must also leave no gesture behind, or later moves could
    // still drag a band.
    EXPECT_FALSE(long_clip::clip_pointer_down(view, {{x + 150 * zoom, y + 400 * zoom}, long_clip::ClipButton::left, false, false}).handled);
    EXPECT_FALSE(view.state.gesture);
    // The 20 px are not scaled by the zoom, so this press lands left of the image at any zoom.
    EXPECT_TRUE(long_clip::clip_pointer_down(view, {{x - 20, y + 400 * zoom}, long_clip::ClipButton::left, false, false}).handled);
    EXPECT_TRUE(view.state.gesture && std::holds_alternative<long_clip::BandSelectGesture>(*view.state.gesture));
}

}  // namespace
}  // namespace brivanta::capture_window
