#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

#include "annotation/editor/commit.hpp"
#include "annotation/editor/operations.hpp"
#include "capture_view/capture_output.hpp"
#include "capture_view/editor_setup.hpp"
#include "clipboard/payloads.hpp"
#include "capture_view/view_fixture.hpp"
#include "capture_window/capture_paint.hpp"
#include "settings/preferences.hpp"
#include "support/offscreen_qt.hpp"

// The plain painter with annotations, frame after frame: inside the area the window shows exactly
// what the copy exports, outside it the dimmed desktop without the annotations; a copy after a
// frame cuts its area from the window's composition, with the very PNG a fresh render gives.
namespace brivanta::capture_window {
namespace {

using image::PixelRect;

constexpr PixelRect kArea{100, 60, 120, 80};

void draw(capture_view::CaptureView& view, annotation::Tool tool, annotation::Point from,
          annotation::Point to) {
    view.editing.apply(annotation::editor_set_tool, tool);
    auto object = annotation::new_annotation_object(tool, from, annotation::editor_tool_style(view.editing.editor()));
    annotation::annotation_push_point(object, to);
    capture_view::testing::hold_gesture(view.editing, annotation::DrawGesture{std::move(object)});
    view.editing.apply(annotation::editor_commit_gesture);
}

// A 400 × 300 pattern desktop, the area, a rectangle and an arrow inside it and a rectangle
// crossing its right edge.
capture_view::CaptureView annotated_view(float scale) {
    testing::start_offscreen_qt();
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, 400, 300};
    input.source.images = {{capture_view::testing::pattern_screen(0, 400, 300), {0, 0, 400, 300}}};
    input.screens = {{0, 0, 400, 300}};
    input.initial_area = kArea;
    input.settings = settings::default_settings({});
    auto view = capture_view::new_capture_view(std::move(input));
    view.session.set_scale_factor(scale);
    view.session.close();  // no stand-in toolbar (see capture_paint_test)
    draw(view, annotation::Tool::Rectangle, {115, 75}, {150, 95});
    draw(view, annotation::Tool::Arrow, {130, 125}, {190, 80});
    draw(view, annotation::Tool::Rectangle, {200, 100}, {260, 120});
    view.editing.apply(annotation::editor_set_tool, annotation::Tool::Crop);
    return view;
}

QImage paint(capture_view::CaptureView& view, const CapturePainter& painter, float scale) {
    QImage image(400, 300, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter qp(&image);
    ui::PaintCache cache;
    ui::Painter ui_painter(qp, cache);
    painter(view, {{0, 0}, {400 / scale, 300 / scale}}, ui_painter, scale);
    return image;
}

TEST(CapturePaintAnnotations, AreaShowsTheExportAndTheOutsideTheDimmedDesktopAcrossFrames) {
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        auto view = annotated_view(scale);
        const auto painter = plain_capture_painter();
        // The same window over three frames: the first composes, the others reuse what it kept
        // (the area moved back and forth rebuilds the scene with the same layers).
        for (const auto& area : {kArea, PixelRect{101, 60, 120, 80}, kArea}) {
            capture_view::set_selection(view, area);
            const auto image = paint(view, painter, scale);
            auto exported = capture_view::render_selection_output(
                capture_view::capture_scene_source(view), *capture_view::current_capture_scene(view), area, nullptr);
            ASSERT_TRUE(exported);
            // Inside, clear of the handles (half of 8 logical pixels inside the frame).
            const auto inset = static_cast<std::uint32_t>(4 * scale + 1);
            int differing = 0;
            for (std::uint32_t y = area.y + inset; y < area.y + area.height - inset; ++y)
                for (std::uint32_t x = area.x + inset; x < area.x + area.width - inset; ++x) {
                    const auto* want = &exported->image.pixels[(std::size_t{y - area.y} * area.width + (x - area.x)) * 4];
                    const QRgb got = image.pixel(static_cast<int>(x), static_cast<int>(y));
                    if (qBlue(got) != want[0] || qGreen(got) != want[1] || qRed(got) != want[2]) ++differing;
                }
            EXPECT_EQ(differing, 0);
            // Outside: the desktop under the dimming, the crossing rectangle's outer part not shown.
            for (const auto& [x, y] : {std::pair{260, 110}, {240, 100}, {5, 5}, {390, 290}, {60, 200}}) {
                const QRgb got = image.pixel(x, y);
                for (int c = 0; c < 3; ++c) {
                    const double dimmed = capture_view::testing::pattern_channel(static_cast<std::uint32_t>(x),
                                                                                 static_cast<std::uint32_t>(y), c) *
                                          (255.0 - 119.0) / 255.0;
                    const int shown = c == 0 ? qBlue(got) : c == 1 ? qGreen(got) : qRed(got);
                    EXPECT_LE(std::abs(shown - dimmed), 1.0) << x << "," << y;
                }
            }
        }
    }
}

// The copy's image from a fresh render of the area, as a view no window drew makes it.
image::BgraImage rendered_output(const capture_view::CaptureView& drawn) {
    auto fresh = drawn;
    fresh.scene.drop_composed_frame();
    auto output = capture_view::finished_capture_output_image(fresh);
    EXPECT_TRUE(output) << (output ? "" : output.error().message().zh);
    return output ? std::move(output->image) : image::BgraImage{};
}

std::vector<std::uint8_t> png_of(const image::BgraImage& image) {
    auto payloads = clipboard::build_clipboard_image_payloads(image, std::monostate{}, {}, std::nullopt);
    EXPECT_TRUE(payloads);
    return payloads ? std::move(payloads->png) : std::vector<std::uint8_t>{};
}

TEST(CapturePaintAnnotations, ACopyAfterAFrameTakesItsAreaFromTheWindowsComposition) {
    auto view = annotated_view(1.0f);
    const auto painter = plain_capture_painter();
    (void)paint(view, painter, 1.0f);
    ASSERT_TRUE(view.scene.composed_frame()) << "the opaque composition is offered to the outputs";

    auto output = capture_view::finished_capture_output_image(view);
    ASSERT_TRUE(output);
    const auto rendered = rendered_output(view);
    EXPECT_EQ(output->image.pixels, rendered.pixels);
    EXPECT_EQ(png_of(output->image), png_of(rendered));

    // The output does come from the composition: a pixel marked there shows in it.
    auto marked = *view.scene.composed_frame()->pixels;
    const std::size_t at = (std::size_t{kArea.y + 5} * 400 + kArea.x + 7) * 4;
    marked.pixels[at] ^= 0xFF;
    auto kept = *view.scene.composed_frame();
    kept.pixels = std::make_shared<const image::BgraImage>(std::move(marked));
    view.scene.keep_composed_frame(kept);
    output = capture_view::finished_capture_output_image(view);
    ASSERT_TRUE(output);
    EXPECT_NE(output->image.pixels, rendered.pixels);

    // A drawing since the frame (or another area) leaves the composition aside: the new layers are
    // rendered.
    draw(view, annotation::Tool::Rectangle, {105, 65}, {125, 85});
    view.editing.apply(annotation::editor_set_tool, annotation::Tool::Crop);
    output = capture_view::finished_capture_output_image(view);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->image.pixels, rendered_output(view).pixels);
    EXPECT_NE(output->image.pixels, rendered.pixels);
}

}  // namespace
}  // namespace brivanta::capture_window
