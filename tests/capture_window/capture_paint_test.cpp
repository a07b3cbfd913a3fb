#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>

#include "capture_view/view_fixture.hpp"
#include "capture_window/capture_paint.hpp"
#include "settings/preferences.hpp"
#include "support/offscreen_qt.hpp"

namespace brivanta::capture_window {
namespace {

using image::PixelRect;

TEST(CapturePaint, DimmingCoversEverythingButTheArea) {
    const PixelRect canvas{0, 0, 100, 50};
    const std::vector<PixelRect> whole = {canvas};
    EXPECT_EQ(dim_bands(canvas, std::nullopt), whole);
    const std::vector<PixelRect> around = {{0, 0, 100, 10}, {0, 30, 100, 20}, {0, 10, 20, 20}, {60, 10, 40, 20}};
    EXPECT_EQ(dim_bands(canvas, PixelRect{20, 10, 40, 20}), around);
    // An area on the canvas edges leaves only the bands that exist.
    const std::vector<PixelRect> below = {{0, 30, 100, 20}};
    EXPECT_EQ(dim_bands(canvas, PixelRect{0, 0, 100, 30}), below);
    EXPECT_TRUE(dim_bands(canvas, canvas).empty());
    // Every canvas pixel outside the area is dimmed exactly once.
    std::uint64_t dimmed = 0;
    for (const auto& band : around) dimmed += band.area();
    EXPECT_EQ(dimmed, canvas.area() - 40u * 20u);
}

TEST(CapturePaint, HandlesSitOnTheCornersAndEdgeMiddles) {
    const auto boxes = handle_boxes({20, 10, 41, 30}, 8);
    const std::vector<PixelRect> want = {{16, 6, 8, 8},  {57, 6, 8, 8},  {16, 36, 8, 8}, {57, 36, 8, 8},
                                         {36, 6, 8, 8},  {36, 36, 8, 8}, {16, 21, 8, 8}, {57, 21, 8, 8}};
    EXPECT_EQ(boxes, want);
    // Near the canvas origin a handle box starts at 0.
    EXPECT_EQ(handle_boxes({2, 1, 10, 10}, 8)[0], (PixelRect{0, 0, 8, 8}));
}

// A 400 × 300 desktop of the view fixture's pattern with the area {100, 60, 120, 80} (or, with
// `hovered`, no area and the hover frame there), drawn by the plain painter (its toolbar left out)
// into a window of `scale` device pixels per logical pixel.
QImage paint_capture(float scale, bool hovered = false, std::optional<core::Point<std::int32_t>> guides = std::nullopt) {
    testing::start_offscreen_qt();
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, 400, 300};
    input.source.images = {{capture_view::testing::pattern_screen(0, 400, 300), {0, 0, 400, 300}}};
    input.screens = {{0, 0, 400, 300}};
    if (!hovered) input.initial_area = PixelRect{100, 60, 120, 80};
    input.settings = settings::default_settings({});
    auto view = capture_view::new_capture_view(std::move(input));
    if (hovered) view.hover_frame = capture_view::HoverFrame{{100, 60, 120, 80}, ""};
    if (guides) {
        view.guides_shown = true;
        view.pointer_position = *guides;
    }
    view.scale_factor = scale;
    // Without the stand-in toolbar: its symbol glyphs come from Qt's fallback fonts, whose
    // fontconfig patterns Qt never frees (LeakSanitizer would report them); a closing view has none.
    view.closing = true;
    QImage image(400, 300, QImage::Format_ARGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    {
        QPainter qp(&image);
        ui::PaintCache cache;
        ui::Painter painter(qp, cache);
        const ui::Bounds bounds{{0, 0}, {400 / scale, 300 / scale}};
        plain_capture_painter()(view, bounds, painter, scale);
    }
    return image;
}

// Against the pattern computed here: the area (or the hover frame's rectangle before an area
// exists) shows the desktop unchanged, the outside is the desktop under black at 119/255 (within
// one level of rounding), the frame and the area's handles are the frame colour, at one and at two
// device pixels per logical pixel alike.
TEST(CapturePaint, PixelsOfTheAreaDimmingFrameAndHandles) {
    const auto pattern_channel = [](int x, int y, int c) {
        return capture_view::testing::pattern_channel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), c);
    };
    const auto channel = [](QRgb rgb, int c) { return c == 0 ? qBlue(rgb) : c == 1 ? qGreen(rgb) : qRed(rgb); };
    for (const auto& [scale, hovered] : {std::pair{1.0f, false}, {2.0f, false}, {1.0f, true}, {2.0f, true}}) {
        SCOPED_TRACE(scale);
        SCOPED_TRACE(hovered ? "hover frame" : "area");
        const auto image = paint_capture(scale, hovered);
        for (const auto& [x, y] : {std::pair{110, 70}, {210, 130}, {150, 100}, {105, 130}}) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(channel(image.pixel(x, y), c), pattern_channel(x, y, c)) << x << "," << y << " area";
            }
        }
        for (const auto& [x, y] : {std::pair{380, 10}, {5, 5}, {390, 290}, {300, 100}}) {
            for (int c = 0; c < 3; ++c) {
                const double dimmed = pattern_channel(x, y, c) * (255.0 - 119.0) / 255.0;
                EXPECT_LE(std::abs(channel(image.pixel(x, y), c) - dimmed), 1.0) << x << "," << y << " dimmed";
            }
        }
        const QRgb frame = qRgb(kFrameColour.r, kFrameColour.g, kFrameColour.b);
        for (const auto& [x, y] : {std::pair{98, 75}, {99, 75}, {150, 58}, {221, 120}}) {
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, frame & 0xFFFFFF) << x << "," << y << " frame";
        }
        // The area's corner handles; the hover frame has none.
        for (const auto& [x, y] : {std::pair{97, 57}, {223, 143}}) {
            EXPECT_EQ((image.pixel(x, y) & 0xFFFFFF) == (frame & 0xFFFFFF), !hovered) << x << "," << y << " handle";
        }
    }
}

// The guides cross at the pointer, one logical pixel wide: the dimmed desktop under white at
// 96/255 on the pointer's column and row, untouched next to them.
TEST(CapturePaint, GuidesCrossAtThePointer) {
    const auto channel = [](QRgb rgb, int c) { return c == 0 ? qBlue(rgb) : c == 1 ? qGreen(rgb) : qRed(rgb); };
    const auto dimmed = [](int x, int y, int c) {
        return capture_view::testing::pattern_channel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), c) *
               (255.0 - 119.0) / 255.0;
    };
    const auto guided = [&](int x, int y, int c) { return dimmed(x, y, c) + (255.0 - dimmed(x, y, c)) * 0x60 / 255.0; };
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        const auto image = paint_capture(scale, false, core::Point<std::int32_t>{300, 200});
        const int width = static_cast<int>(scale);  // device pixels of the one logical pixel
        for (int c = 0; c < 3; ++c) {
            EXPECT_LE(std::abs(channel(image.pixel(300, 20), c) - guided(300, 20, c)), 2.0) << "column";
            EXPECT_LE(std::abs(channel(image.pixel(300 + width - 1, 250), c) - guided(300 + width - 1, 250, c)), 2.0);
            EXPECT_LE(std::abs(channel(image.pixel(30, 200), c) - guided(30, 200, c)), 2.0) << "row";
            EXPECT_LE(std::abs(channel(image.pixel(300 + width, 20), c) - dimmed(300 + width, 20, c)), 1.0) << "beside";
            EXPECT_LE(std::abs(channel(image.pixel(30, 200 + width), c) - dimmed(30, 200 + width, c)), 1.0) << "below";
        }
    }
}

}  // namespace
}  // namespace brivanta::capture_window
