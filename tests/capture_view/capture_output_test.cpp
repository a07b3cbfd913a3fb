#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "annotation/document.hpp"
#include "annotation/editor/text_edit.hpp"
#include "annotation/lasso_mask.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/editor_setup.hpp"
#include "render/scene_paint.hpp"
#include "support/offscreen_qt.hpp"
#include "view_fixture.hpp"

namespace brivanta::capture_view {
namespace {

using testing::pattern_view;
using testing::shows_pattern;

TEST(CaptureOutput, TheSelectionAcrossBothScreensIsTheFrozenPixels) {
    auto view = pattern_view(PixelRect{50, 5, 30, 20});
    auto output = capture_output_image(view);
    ASSERT_TRUE(output) << output.error().message().en;
    EXPECT_EQ(output->rect, (PixelRect{50, 5, 30, 20}));
    EXPECT_TRUE(shows_pattern(output->image, {50, 5, 30, 20}));
}

TEST(CaptureOutput, RefusesWithoutAUsableSelection) {
    struct Case {
        std::optional<PixelRect> area;
    };
    for (const auto& c : {Case{std::nullopt}, Case{PixelRect{90, 0, 20, 10}}, Case{PixelRect{0, 0, 0, 5}}}) {
        auto view = pattern_view(c.area);
        const auto output = capture_output_image(view);
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error().message().en, "Select a capture area first");
    }
}

TEST(CaptureOutput, TheLassoCutsTheRectangleAndKeepsEdgeColoursStraight) {
    auto view = pattern_view(PixelRect{10, 5, 40, 30});
    // A triangle whose bounds (12.5, 7.25) … (30.5, 20.75) widen to whole pixels 12 … 31 × 7 … 21.
    const std::vector<core::PointF> points = {{12.5f, 7.25f}, {30.5f, 7.25f}, {12.5f, 20.75f}};
    auto mask = annotation::build_lasso_mask(points);
    ASSERT_TRUE(mask);
    view.editing.hold_lasso_outline(*mask);
    const auto rect = capture_output_rect(view);
    ASSERT_TRUE(rect) << rect.error().message().en;
    EXPECT_EQ(*rect, (PixelRect{12, 7, 19, 14}));
    auto output = capture_output_image(view);
    ASSERT_TRUE(output);
    const auto pixel = [&](std::uint32_t x, std::uint32_t y) { return &output->image.pixels[(std::size_t{y} * 19 + x) * 4]; };
    // Inside: the frozen pixel, opaque. Outside the triangle: transparent.
    EXPECT_EQ(pixel(2, 2)[3], 255);
    EXPECT_EQ(pixel(2, 2)[0], testing::pattern_channel(14, 9, 0));
    EXPECT_EQ(pixel(18, 13)[3], 0);
    // On the left edge (x 12.5) the pixel is half covered: its colour stays the frozen colour (straight
    // alpha, as the encoders expect) and only its alpha drops.
    const auto* edge = pixel(0, 4);
    EXPECT_GT(edge[3], 0);
    EXPECT_LT(edge[3], 255);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(edge[c], testing::pattern_channel(12, 11, c)) << c;

    view.editing.hold_lasso_outline(annotation::build_lasso_mask(std::vector<core::PointF>{{70, 1}, {90, 1}, {70, 9}}));
    const auto apart = capture_output_rect(view);
    ASSERT_FALSE(apart);
    EXPECT_EQ(apart.error().message().en, "The lasso does not overlap the selection");
}

TEST(CaptureOutput, TheSceneIsCachedUntilTheDocumentChanges) {
    auto view = pattern_view(PixelRect{10, 5, 40, 30});
    const auto first = current_capture_scene(view);
    EXPECT_EQ(current_capture_scene(view), first);
    auto object = annotation::new_annotation_object(annotation::Tool::Rectangle, {12, 8}, annotation::tool_default_style(annotation::Tool::Rectangle));
    annotation::annotation_push_point(object, {30, 20});
    view.editing.apply(annotation::editor_insert_object, object);
    const auto second = current_capture_scene(view);
    EXPECT_NE(second, first);
    // The output equals a direct render of the same scene over the frozen layers.
    auto output = capture_output_image(view);
    ASSERT_TRUE(output);
    auto direct = render::render_region_direct(*second, view.frozen.source(), {10, 5, 40, 30});
    ASSERT_TRUE(direct);
    EXPECT_EQ(output->image.pixels, direct->pixels);
    EXPECT_FALSE(shows_pattern(output->image, {10, 5, 40, 30}));
}

TEST(CaptureOutput, TheCursorTakesPartOnlyWhileIncluded) {
    auto view = pattern_view(PixelRect{0, 0, 20, 20});
    auto cursor = std::make_shared<image::BgraImage>();
    cursor->width = 2;
    cursor->height = 2;
    cursor->pixels.assign(16, 0);
    for (std::size_t i = 3; i < 16; i += 4) cursor->pixels[i] = 255;
    view.frozen.set_cursor_overlay(CursorOverlay{cursor, {4, 6, 2, 2}});
    view.frozen.set_include_cursor(false);
    auto without = capture_output_image(view);
    ASSERT_TRUE(without);
    EXPECT_TRUE(shows_pattern(without->image, {0, 0, 20, 20}));
    view.frozen.set_include_cursor(true);
    view.scene.invalidate();
    auto with = capture_output_image(view);
    ASSERT_TRUE(with);
    EXPECT_EQ(with->image.pixels[(6 * 20 + 4) * 4], 0);
    EXPECT_EQ(with->image.pixels[(6 * 20 + 4) * 4 + 1], 0);
}

// An output while the input method composes in the open text would commit the text without the
// characters being composed: it is refused, and the text stays open. Once the composition ends
// the text is committed and the caret starts over.
TEST(CaptureOutput, NoOutputWhileTheInputMethodComposes) {
    brivanta::testing::start_offscreen_qt();  // text boxes are measured with the text engine
    auto view = pattern_view(PixelRect{0, 0, 100, 40});
    capture_view::testing::set_tool_alone(view.editing, annotation::Tool::Text);
    view.editing.apply(annotation::editor_begin_text_edit, false, 0, {10, 10});
    view.editing.apply(annotation::editor_replace_edit_text, "ab");
    view.input_holds.set_composing(true);
    EXPECT_FALSE(ensure_output_ready(view));
    EXPECT_EQ(view.output.status_message(), "请先完成输入法组合文字");
    EXPECT_TRUE(view.editing.editor().text_edit);
    EXPECT_TRUE(view.editing.editor().document.entries.empty());

    view.input_holds.end_composition();
    view.pointer.begin_caret_drag();
    EXPECT_TRUE(ensure_output_ready(view));
    EXPECT_FALSE(view.editing.editor().text_edit);
    ASSERT_EQ(view.editing.editor().document.entries.size(), 1u);
    EXPECT_EQ(view.editing.editor().document.entries[0].object.text, "ab");
    EXPECT_FALSE(view.pointer.text_caret().drag_selecting);
}

}  // namespace
}  // namespace brivanta::capture_view
