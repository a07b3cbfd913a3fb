/*
 * Checks the rules behind the image editor without opening a window: the frame and title it gets,
 * the pictures and seeds it accepts, and when it may close. The seed and session tests build a
 * real capture view over a patterned picture and call the free functions on it directly. Unsaved
 * changes are imitated by setting the document's revision, which the session compares with the
 * state it was given at the start. The close tests depend on the order of their calls, because a
 * refusal is remembered and changes the answer to the next request.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "annotation/editor/editor.hpp"
#include "capture_view/capture_view.hpp"
#include "capture_view/editor_setup.hpp"
#include "capture_view/view_fixture.hpp"
#include "capture_window/image_editor_frame.hpp"
#include "capture_window/image_editor_seed.hpp"
#include "capture_window/image_editor_session.hpp"
#include "capture_window/image_editor_window.hpp"
#include "settings/preferences.hpp"
#include "support/pattern_image.hpp"

namespace brivanta::capture_window {
namespace {

using annotation::Tool;
using selection_finish::SelectionFinishPreset;

// Each side of the frame is the picture's plus a margin, 160 across and 220 down, raised to at
// least 860 × 600 and then cut to 86 % of the display. For the small case 400 + 160 = 560 becomes
// 860 and 300 + 220 = 520 becomes 600, and centring gives x = (1920 − 860) / 2 = 530. The
// display's cap is applied last, so it wins over the minimum on a tiny display.
TEST(ImageEditorFrame, SizesThePictureWithinMostOfThePrimaryDisplay) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::optional<EditorFrame> display;
        double dpi;
        EditorFrame expected;
    };
    const EditorFrame full_hd{0, 0, 1920, 1080};
    const Case cases[] = {
        // Small pictures get the minimum window, centred.
        {"small", 400, 300, full_hd, 96, {530, 240, 860, 600}},
        // Large ones 86 % of the display: 1651.2 × 928.8.
        {"large", 3000, 2000, full_hd, 96, {134.4, 75.6, 1651.2, 928.8}},
        // At 144 DPI the picture counts at two thirds of its pixels: 800 + 160 by 600 + 220,
        // centred on a display right of another.
        {"scaled", 1200, 900, EditorFrame{1920, 0, 2560, 1440}, 144, {2720, 310, 960, 820}},
        // Below 96 DPI the picture counts pixel for pixel.
        {"low dpi", 1000, 500, full_hd, 72, {380, 180, 1160, 720}},
        // No display known: 1440 × 900 is assumed; a wide strip takes the whole 86 % width.
        {"no display", 2000, 100, std::nullopt, 96, {100.8, 150, 1238.4, 600}},
        // A display whose 86 % is below the minimum: the 86 % it is.
        {"tiny display", 10, 10, EditorFrame{0, 0, 800, 600}, 96, {56, 42, 688, 516}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EditorFrame frame = default_image_editor_frame(c.width, c.height, c.display, c.dpi);
        // 86 % of a side is seldom exact in binary, so the values are compared within a tiny
        // tolerance.
        EXPECT_NEAR(frame.x, c.expected.x, 1e-9);
        EXPECT_NEAR(frame.y, c.expected.y, 1e-9);
        EXPECT_NEAR(frame.width, c.expected.width, 1e-9);
        EXPECT_NEAR(frame.height, c.expected.height, 1e-9);
    }
}

// A path ending in a slash has an empty file name, so it gets the same plain title as no path at
// all.
TEST(ImageEditorFrame, TitleNamesTheFileWhenThereIsOne) {
    EXPECT_EQ(image_editor_title(std::filesystem::path{"/tmp/shots/photo.png"}), "photo.png - Lumetra · 图片编辑");
    EXPECT_EQ(image_editor_title(std::filesystem::path{"/tmp/shots/"}), "Lumetra · 图片编辑");
    EXPECT_EQ(image_editor_title(std::nullopt), "Lumetra · 图片编辑");
}

TEST(ImageEditorWindow, RefusesPicturesTheCanvasCannotHold) {
    // The byte count is given apart from the sides, so a buffer can disagree with its picture and
    // an oversized picture needs no memory.
    const auto sized = [](std::uint32_t width, std::uint32_t height, std::size_t bytes) {
        image::BgraImage image;
        image.width = width;
        image.height = height;
        image.pixels.resize(bytes);
        return image;
    };
    EXPECT_TRUE(check_editor_picture(sized(3, 2, 24)));
    // 65535 a side and 32,000,000 pixels are the limits; the buffer must be exactly four a pixel.
    EXPECT_TRUE(check_editor_picture(sized(65535, 1, 65535 * 4)));
    // In turn: a side of zero, a side one past the limit, 32,005,000 pixels, and 23 bytes where 3
    // × 2 × 4 = 24 are needed. They all get the same message.
    const image::BgraImage refused[] = {sized(0, 5, 0), sized(65536, 1, 0), sized(5000, 6401, 0), sized(3, 2, 23)};
    for (const auto& image : refused) {
        const auto checked = check_editor_picture(image);
        ASSERT_FALSE(checked) << image.width << " × " << image.height;
        EXPECT_EQ(checked.error().message().zh, "图片尺寸无效或超过 3200 万像素 / 65535 单边限制");
    }
}

// Builds a view as an editor would have it: one picture, with the canvas, the only screen and the
// initial area all the same rectangle from (0, 0).
capture_view::CaptureView editor_view(std::uint32_t width, std::uint32_t height) {
    capture_view::CaptureViewInput input;
    const image::PixelRect whole{0, 0, width, height};
    input.source.canvas = whole;
    input.source.images = {{std::make_shared<const image::BgraImage>(testing::asymmetric_pattern(width, height)), whole}};
    input.screens = {whole};
    input.initial_area = whole;
    input.settings = settings::default_settings({});
    return capture_view::new_capture_view(std::move(input));
}

// The seed brings the drawing and the finish, while tool styles are merged: one the view holds
// replaces the seed's, and one it lacks leaves the seed's in place. The tool comes from the caller
// and the area stays the view's.
TEST(ImageEditorSeed, KeepsTheSeedsDrawingUnderTheViewsToolStyles) {
    auto view = editor_view(60, 40);
    annotation::AnnotationStyle view_arrow;
    view_arrow.color = 0x1040A0;
    view_arrow.width = 9;
    capture_view::testing::set_tool_style(view.editing, Tool::Arrow, view_arrow);
    // Takes the Text style away from the view, so the seed's size of 41 has nothing to override
    // it.
    capture_view::testing::set_tool_style(view.editing, Tool::Text, std::nullopt);

    ImageEditorSeed seed{annotation::new_annotation_editor({0, 0, 60, 40}, std::nullopt), selection_finish::kPlainFinish};
    annotation::AnnotationStyle seed_arrow;
    seed_arrow.color = 0xC03010;
    annotation::AnnotationStyle seed_text;
    seed_text.font_size = 41;
    seed.editor.tool_styles[Tool::Arrow] = seed_arrow;
    seed.editor.tool_styles[Tool::Text] = seed_text;
    // Differs from the tool passed to the call below, so the test can tell which of the two was
    // taken.
    seed.editor.tool = Tool::Crop;
    seed.editor.document.revision = 7;
    seed.editor.document.id_clock = 5;
    seed.finish.shadow = 1;
    seed.finish.border = 1;
    // NaN stands for a damaged radius. It must not reach the view, and the other finish values are
    // still taken over.
    seed.finish.corner_radius = std::numeric_limits<float>::quiet_NaN();
    // Both values are read before the seed is applied, as they are what the view has to keep.
    const float view_radius = view.output.finish_style().corner_radius;
    const auto area_before = view.editing.editor().area;

    apply_image_editor_seed(view, seed, Tool::Edit);
    const auto& editor = view.editing.editor();
    EXPECT_EQ(editor.document.revision, 7u);
    EXPECT_EQ(editor.document.id_clock, 5u);
    EXPECT_EQ(editor.tool, Tool::Edit) << "the opener's tool wins over the seed's";
    EXPECT_EQ(editor.tool_styles.at(Tool::Arrow).color, 0x1040A0u);
    EXPECT_EQ(editor.tool_styles.at(Tool::Arrow).width, 9.0f);
    EXPECT_EQ(editor.tool_styles.at(Tool::Text).font_size, 41.0f) << "what the view does not hold stays";
    EXPECT_EQ(editor.area, area_before);
    // The view stores the preset as a plain byte, hence the cast. Shadow and border together
    // select Window.
    EXPECT_EQ(view.output.finish_preset(), static_cast<std::uint8_t>(SelectionFinishPreset::Window));
    EXPECT_EQ(view.output.finish_style().corner_radius, view_radius) << "a radius that is no number keeps the view's";
    EXPECT_EQ(view.output.finish_style().shadow, 1);
}

// The seed's drawing covers 60 × 40, so its picture needs exactly 60 × 40 × 4 = 9600 bytes and the
// same two sides. An equal pixel count is not enough, as the exchanged sides show.
TEST(ImageEditorSeed, TheDrawingMustFitItsPictureExactly) {
    const auto picture = [](std::uint32_t width, std::uint32_t height, std::size_t bytes) {
        image::BgraImage image;
        image.width = width;
        image.height = height;
        image.pixels.resize(bytes);
        return image;
    };
    const ImageEditorSeed seed{annotation::new_annotation_editor({0, 0, 60, 40}, std::nullopt), selection_finish::kPlainFinish};
    EXPECT_TRUE(check_image_editor_seed(picture(60, 40, 60 * 40 * 4), seed));
    // The size limits are reported ahead of the match with the drawing: the last three pictures
    // also differ from 60 × 40, yet they get the message about an invalid size. 8000 × 4001 is
    // 32,008,000 pixels.
    const struct {
        image::BgraImage image;
        const char* message;
    } refused[] = {
        {picture(60, 40, 60 * 40 * 4 - 4), "贴图编辑来源与完整内容文档尺寸不匹配"},  // one pixel short
        {picture(61, 40, 61 * 40 * 4), "贴图编辑来源与完整内容文档尺寸不匹配"},      // one column wider
        {picture(40, 60, 60 * 40 * 4), "贴图编辑来源与完整内容文档尺寸不匹配"},      // the sides exchanged
        {picture(0, 40, 0), "文字贴图尺寸无效"},
        {picture(65536, 1, 0), "文字贴图尺寸无效"},
        {picture(8000, 4001, 0), "文字贴图尺寸无效"},
    };
    for (const auto& [image, message] : refused) {
        const auto checked = check_image_editor_seed(image, seed);
        ASSERT_FALSE(checked) << image.width << " × " << image.height;
        EXPECT_EQ(checked.error().message().zh, message);
    }
}

// Five of the eight switch combinations: shadow with border gives Window, shadow alone Card,
// border without shadow Stroke even with the corner on, the corner alone Round, and nothing Raw.
TEST(ImageEditorSeed, PresetFollowsTheFinishSwitches) {
    struct Case {
        std::uint8_t corner, shadow, border;
        SelectionFinishPreset preset;
    };
    const Case cases[] = {
        {1, 1, 1, SelectionFinishPreset::Window}, {0, 1, 0, SelectionFinishPreset::Card},
        {1, 0, 1, SelectionFinishPreset::Stroke}, {1, 0, 0, SelectionFinishPreset::Round},
        {0, 0, 0, SelectionFinishPreset::Raw},
    };
    for (const auto& c : cases) {
        auto style = selection_finish::kPlainFinish;
        style.corner = c.corner;
        style.shadow = c.shadow;
        style.border = c.border;
        // The switches are bytes, which a stream would print as characters, so they are turned
        // into int for the failure message.
        EXPECT_EQ(seed_finish_preset(style), c.preset) << int(c.corner) << int(c.shadow) << int(c.border);
    }
}

// The finish is compared as a whole and the revision must still be 0, so choosing a tool does not
// count as a change to the document.
TEST(ImageEditorSeed, WithoutASeedOnlyTheToolIsSet) {
    auto view = editor_view(30, 20);
    const auto finish = view.output.finish_style();
    apply_image_editor_seed(view, std::nullopt, Tool::Crop);
    EXPECT_EQ(view.editing.editor().tool, Tool::Crop);
    EXPECT_EQ(view.editing.editor().document.revision, 0u);
    EXPECT_EQ(view.output.finish_style(), finish);
}

TEST(ImageEditorSession, CloseIsRefusedOnceForUnsavedChangesAndWhileSaving) {
    auto view = editor_view(30, 20);
    // The session is given the document's state at opening, and later close requests are measured
    // against it.
    ImageEditorSession session(std::nullopt, editor_document_state(view));
    EXPECT_TRUE(allow_editor_window_close(view, session)) << "nothing changed since it opened";

    capture_view::testing::set_document_revision(view.editing, 3);
    EXPECT_FALSE(allow_editor_window_close(view, session));
    EXPECT_EQ(view.output.status_message(),
              "有未保存的修改：再按一次 Esc 或再次关闭即放弃；Ctrl+C 复制，Ctrl+S 保存。");
    // The refusal above noted revision 3 as warned about, so asking again at that revision is
    // taken as consent to discard.
    EXPECT_TRUE(allow_editor_window_close(view, session)) << "the second request with the same state goes";

    capture_view::testing::set_document_revision(view.editing, 4);
    EXPECT_FALSE(allow_editor_window_close(view, session)) << "a new change is warned about again";

    (void)view.jobs.start_save();
    // Revision 4 has just been warned about, so a repeated request would normally pass. A running
    // save overrides that, and the second refusal shows that asking again does not help.
    EXPECT_FALSE(allow_editor_window_close(view, session)) << "the save panel is open";
    EXPECT_FALSE(allow_editor_window_close(view, session));
}

TEST(ImageEditorSession, ASaveKeepsTheWindowAndCountsAsOutput) {
    auto view = editor_view(30, 20);
    ImageEditorSession session(std::nullopt, editor_document_state(view));
    capture_view::testing::RecordingHost host;
    capture_view::testing::set_document_revision(view.editing, 2);

    (void)view.jobs.start_save();
    // A failed save still ends the job and shows its error as the status, but the document stays
    // unsaved.
    finish_editor_save(view, session, core::Error::io({"磁盘已满", "The disk is full"}), host);
    EXPECT_FALSE(view.jobs.saving());
    EXPECT_EQ(view.output.status_message(), "磁盘已满");
    EXPECT_FALSE(allow_editor_window_close(view, session)) << "a failed save saved nothing";

    (void)view.jobs.start_save();
    finish_editor_save(view, session, core::BilingualText{"已保存 a.png", "Saved a.png"}, host);
    EXPECT_EQ(view.output.status_message(), "已保存 a.png");
    // The host is never asked to close, and each of the two finished saves brings one redraw for
    // its new status.
    EXPECT_EQ(host.closed, 0);
    EXPECT_EQ(host.redraws, 2);
    EXPECT_TRUE(allow_editor_window_close(view, session)) << "what was saved may close at once";
}

}  // namespace
}  // namespace brivanta::capture_window
