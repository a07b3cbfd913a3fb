// Drawing on the long image in the clip editor under the real pointer: a rectangle dragged on a
// clip that has a band cut out and is scrolled lands on the original rows under the pointer, and
// the copied long image carries it at the image's own pixels, shifted with the kept rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "long_clip_editor_display_fixture.hpp"
#include "support/pattern_image.hpp"

namespace brivanta::capture_window {
namespace {

using annotation::Tool;

constexpr std::uint32_t kWidth = 300, kHeight = 2400;

class LongClipAnnotationDisplayTest : public testing::LongClipEditorDisplayTest {
protected:
    void SetUp() override {
        LongClipEditorDisplayTest::SetUp();
        LongClipEditorOutputs outputs;
        outputs.copy = [this](const image::BgraImage& image) -> core::Result<void> {
            copied_ = image;
            return core::ok();
        };
        open(source_, std::move(outputs));
    }

    // A real left-button drag between two logical points of the window, through its middle.
    void drag(float x0, float y0, float x1, float y1) {
        pointer_to(x0, y0);
        ui::testing::xdotool({"mousedown", "1"});
        spin(60);
        pointer_to((x0 + x1) / 2, (y0 + y1) / 2);
        pointer_to(x1, y1);
        ui::testing::xdotool({"mouseup", "1"});
        spin(200);
        draw_frame(*window_);
    }

    // The logical window point of original pixel (x, y) at the probe's view, for a point past
    // the single cut [c0, c1): its projected row is y − (c1 − c0).
    ui::Point window_point(const LongClipEditorProbe& p, float x, float y) const {
        const auto [c0, c1] = p.clip.cuts.front();
        const float projected = y >= static_cast<float>(c1) ? y - static_cast<float>(c1 - c0) : y;
        const float s = window_->scale_factor();
        return {(p.viewport.offset_x + x * p.viewport.zoom) / s, (p.viewport.offset_y + projected * p.viewport.zoom) / s};
    }

    image::BgraImage source_ = ::brivanta::testing::asymmetric_pattern(kWidth, kHeight);
    std::optional<image::BgraImage> copied_;
};

const std::uint8_t* pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
    return &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

TEST_F(LongClipAnnotationDisplayTest, ARectangleOnACutScrolledClipIsInTheCopiedImage) {
    // A band cut with the Clip tool near the top of the view.
    const LongClipEditorProbe fitted = probe();
    const float s = window_->scale_factor();
    const float image_x = (fitted.viewport.offset_x + 150 * fitted.viewport.zoom) / s;
    const float band_y = (fitted.viewport.offset_y + 100 * fitted.viewport.zoom) / s;
    drag(image_x, band_y, image_x, band_y + 120);
    key("delete");
    ASSERT_EQ(probe().clip.cuts.size(), 1u);
    const auto [c0, c1] = probe().clip.cuts.front();
    ASSERT_GT(c1 - c0, 20u);

    // Three wheel notches down the long image.
    pointer_to(image_x, band_y + 200);
    for (int i = 0; i < 3; ++i) ui::testing::xdotool({"click", "5"});
    spin(200);
    draw_frame(*window_);
    const LongClipEditorProbe scrolled = probe();
    ASSERT_LT(scrolled.viewport.offset_y, fitted.viewport.offset_y - 100);

    // The rectangle from the Shapes palette, dragged over original (60, y0) … (180, y0 + 90).
    click(kColumnX, kFirstEntryY);
    click(kFirstPaletteToolX, kFirstPaletteToolY);
    ASSERT_EQ(probe().tool, Tool::Rectangle);
    const float y0 = static_cast<float>(c1) + 400;
    const ui::Point a = window_point(scrolled, 60, y0), b = window_point(scrolled, 180, y0 + 90);
    drag(a.x, a.y, b.x, b.y);
    ASSERT_EQ(probe().annotations, 1u);
    if (const char* shot = std::getenv("LUMETRA_CLIP_ANNOTATION_SHOT")) (void)std::system((std::string("import -window root ") + shot).c_str());

    key("c", {true});
    ASSERT_TRUE(wait_until([&] { return copied_.has_value(); }));
    const image::BgraImage& out = *copied_;
    ASSERT_EQ(out.width, kWidth);
    ASSERT_EQ(out.height, kHeight - (c1 - c0));
    // Original row y past the cut is output row y − (c1 − c0).
    const auto out_y = [&](float y) { return static_cast<std::uint32_t>(std::lround(y)) - (c1 - c0); };
    const std::uint8_t red[] = {0x5C, 0x4B, 0xFF, 0xFF};
    struct Probe {
        const char* where;
        std::uint32_t x;
        float y;
        bool stroke;
    };
    const Probe probes[] = {
        {"left edge", 60, y0 + 45, true},
        {"right edge", 180, y0 + 45, true},
        {"top edge", 120, y0, true},
        {"bottom edge", 120, y0 + 90, true},
        {"inside", 120, y0 + 45, false},
        {"left of it", 40, y0 + 45, false},
        {"above it", 120, y0 - 20, false},
    };
    for (const Probe& p : probes) {
        const std::uint8_t* got = pixel(out, p.x, out_y(p.y));
        const std::uint8_t* under = pixel(source_, p.x, static_cast<std::uint32_t>(std::lround(p.y)));
        if (p.stroke) EXPECT_TRUE(std::equal(got, got + 4, red)) << p.where;
        else EXPECT_TRUE(std::equal(got, got + 4, under)) << p.where;
    }
    // The rows before the cut are the source's, untouched.
    EXPECT_TRUE(std::equal(out.pixels.begin(), out.pixels.begin() + static_cast<std::ptrdiff_t>(c0) * kWidth * 4, source_.pixels.begin()));
}

// While drawing, a band chosen on the rail beside the image still takes Delete; with no band,
// Delete takes the selected annotation.
TEST_F(LongClipAnnotationDisplayTest, DeleteCutsARailBandWhileDrawingElseTheSelection) {
    click(kColumnX, kFirstEntryY);
    click(kFirstPaletteToolX, kFirstPaletteToolY);
    ASSERT_EQ(probe().tool, Tool::Rectangle);
    const LongClipEditorProbe view = probe();
    const float s = window_->scale_factor();
    const auto at = [&](float x, float y) {
        return ui::Point{(view.viewport.offset_x + x * view.viewport.zoom) / s, (view.viewport.offset_y + y * view.viewport.zoom) / s};
    };
    const ui::Point a = at(40, 300), b = at(200, 380);
    drag(a.x, a.y, b.x, b.y);
    ASSERT_EQ(probe().annotations, 1u);

    const ui::Point rail = at(0, 100);
    drag(rail.x - 20 / s, rail.y, rail.x - 20 / s, rail.y + 100);
    key("delete");
    EXPECT_EQ(probe().clip.cuts.size(), 1u);
    EXPECT_EQ(probe().annotations, 1u);

    // Select, a click on the rectangle's left edge (now 100-odd rows higher), Delete.
    click(kColumnX, kSelectY);
    ASSERT_EQ(probe().tool, Tool::Edit);
    const LongClipEditorProbe cut = probe();
    const auto [c0, c1] = cut.clip.cuts.front();
    const float edge_y = 340 - static_cast<float>(c1 - c0);
    click((cut.viewport.offset_x + 40 * cut.viewport.zoom) / s, (cut.viewport.offset_y + edge_y * cut.viewport.zoom) / s);
    key("delete");
    EXPECT_EQ(probe().annotations, 0u);
    EXPECT_EQ(probe().clip.cuts.size(), 1u);
}

// Typing into a text on the clip: the letters go to the text, never to the tool keys ("h" is the
// highlighter's), and the text is stored once the edit ends.
TEST_F(LongClipAnnotationDisplayTest, LettersTypeIntoAnOpenTextInsteadOfPickingTools) {
    key("x");
    ASSERT_EQ(probe().tool, Tool::Text);
    const LongClipEditorProbe view = probe();
    const float s = window_->scale_factor();
    click((view.viewport.offset_x + 60 * view.viewport.zoom) / s, (view.viewport.offset_y + 200 * view.viewport.zoom) / s);
    for (const char* letter : {"h", "i"}) {
        window_->dispatch_input(ui::KeyDownEvent{letter, letter, {}, false});
        draw_frame(*window_);
    }
    EXPECT_EQ(probe().tool, Tool::Text);
    EXPECT_EQ(probe().annotations, 0u);  // still being typed
    key("escape");
    EXPECT_EQ(probe().annotations, 1u);
    EXPECT_TRUE(app_->window(editor_));  // Escape ended the text, not the editor
}

}  // namespace
}  // namespace brivanta::capture_window

namespace brivanta::capture_window {
namespace {

// The properties panel hosts the capture view's style row for the chosen tool: a wheel turn over
// its width sets the next stroke's width without a history step and without scrolling the image;
// with a rectangle selected the same turn widens it as one step, which one undo takes back; Escape
// closes an open style popup first.
TEST_F(LongClipAnnotationDisplayTest, ThePanelsStyleRowSetsTheNextStrokeAndTheSelectionAsOneStep) {
    const ui::Size size = window_->viewport_size();
    ASSERT_GE(size.width, 760) << "the panel needs a wide window";
    const auto control = [&](const char* id) -> std::optional<core::PointF> {
        const LongClipEditorProbe p = probe();
        const auto at = p.controls.find(id);
        if (at == p.controls.end()) return std::nullopt;
        return at->second;
    };
    const auto properties = control("long-clip-button-9");
    ASSERT_TRUE(properties);
    click(properties->x, properties->y);
    EXPECT_FALSE(probe().style_bar) << "the Clip tool has no style controls";

    click(kColumnX, kFirstEntryY);
    click(kFirstPaletteToolX, kFirstPaletteToolY);
    ASSERT_EQ(probe().tool, Tool::Rectangle);
    const auto bar = probe().style_bar;
    ASSERT_TRUE(bar);
    EXPECT_FLOAT_EQ(bar->x, size.width - 284 + 14);
    EXPECT_FLOAT_EQ(bar->y, std::clamp((size.height - 64) / 2, 0.0f, 48.0f) + 14 + 37);
    EXPECT_FLOAT_EQ(bar->width, 256);

    const auto width = control("width-menu");
    ASSERT_TRUE(width);
    const auto wheel_up = [&](int notches) {
        pointer_to(width->x, width->y);
        for (int i = 0; i < notches; ++i) ui::testing::xdotool({"click", "4"});
        spin(200);
        draw_frame(*window_);
    };
    const LongClipEditorProbe before = probe();
    wheel_up(2);
    const LongClipEditorProbe widened = probe();
    const float wider = widened.working_style.width;
    EXPECT_GT(wider, before.working_style.width);
    EXPECT_EQ(widened.undo_steps, 0u) << "the working style is no document change";
    EXPECT_FLOAT_EQ(widened.viewport.offset_y, before.viewport.offset_y) << "the wheel stayed with the row";

    const float s = window_->scale_factor();
    const auto at = [&](const LongClipEditorProbe& p, float x, float y) {
        return ui::Point{(p.viewport.offset_x + x * p.viewport.zoom) / s, (p.viewport.offset_y + y * p.viewport.zoom) / s};
    };
    const ui::Point a = at(widened, 50, 300), b = at(widened, 210, 420);
    drag(a.x, a.y, b.x, b.y);
    ASSERT_EQ(probe().styles.size(), 1u);
    EXPECT_FLOAT_EQ(probe().styles[0].width, wider);
    ASSERT_EQ(probe().undo_steps, 1u);

    // Select with nothing chosen shows no style row; a click on the rectangle's edge brings its.
    click(kColumnX, kSelectY);
    ASSERT_EQ(probe().tool, Tool::Edit);
    click(b.x, (a.y + b.y) / 2);
    ASSERT_TRUE(probe().style_bar) << "the focused rectangle's controls";
    wheel_up(1);
    ASSERT_EQ(probe().styles.size(), 1u);
    EXPECT_GT(probe().styles[0].width, wider);
    EXPECT_EQ(probe().undo_steps, 2u);
    key("z", {true});
    ASSERT_EQ(probe().styles.size(), 1u);
    EXPECT_FLOAT_EQ(probe().styles[0].width, wider);

    // The width button opens its popup; Escape closes it and leaves the editor open.
    click(width->x, width->y);
    ASSERT_TRUE(probe().style_popup);
    key("escape");
    EXPECT_FALSE(probe().style_popup);
    EXPECT_TRUE(app_->window(editor_));
    if (const char* shot = std::getenv("LUMETRA_CLIP_STYLE_SHOT")) (void)std::system((std::string("import -window root ") + shot).c_str());
}

}  // namespace
}  // namespace brivanta::capture_window
