#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <functional>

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

// A 400 × 300 desktop of the view fixture's pattern with the area {100, 60, 120, 80} (or, with
// `hovered`, no area and the hover frame there), drawn by the plain painter (its toolbar left out)
// into a window of `scale` device pixels per logical pixel; `adjust` changes the view first.
QImage paint_capture(float scale, bool hovered = false,
                     const std::function<void(capture_view::CaptureView&)>& adjust = {}) {
    testing::start_offscreen_qt();
    capture_view::CaptureViewInput input;
    input.source.canvas = {0, 0, 400, 300};
    input.source.images = {{capture_view::testing::pattern_screen(0, 400, 300), {0, 0, 400, 300}}};
    input.screens = {{0, 0, 400, 300}};
    if (!hovered) input.initial_area = PixelRect{100, 60, 120, 80};
    input.settings = settings::default_settings({});
    auto view = capture_view::new_capture_view(std::move(input));
    if (hovered) view.selection.set_hover_frame(capture_view::HoverFrame{{100, 60, 120, 80}, ""});
    view.session.set_scale_factor(scale);
    // Without the stand-in toolbar: its symbol glyphs come from Qt's fallback fonts, whose
    // fontconfig patterns Qt never frees (LeakSanitizer would report them); a closing view has none.
    view.session.close();
    if (adjust) adjust(view);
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

int channel(QRgb rgb, int c) { return c == 0 ? qBlue(rgb) : c == 1 ? qGreen(rgb) : qRed(rgb); }

double dimmed(double value) { return value * (255.0 - 119.0) / 255.0; }

// Against the pattern computed here: the area (or the hover frame's rectangle before an area
// exists) shows the desktop unchanged, the outside is the desktop under black at 119/255 (within
// one level of rounding), at one and at two device pixels per logical pixel alike.
TEST(CapturePaint, PixelsOfTheAreaAndTheDimming) {
    const auto pattern_channel = [](int x, int y, int c) {
        return capture_view::testing::pattern_channel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), c);
    };
    for (const auto& [scale, hovered] : {std::pair{1.0f, false}, {2.0f, false}, {1.0f, true}, {2.0f, true}}) {
        SCOPED_TRACE(scale);
        SCOPED_TRACE(hovered ? "hover frame" : "area");
        const auto image = paint_capture(scale, hovered);
        for (const auto& [x, y] : {std::pair{110, 70}, {210, 130}, {150, 100}, {105, 130}, {100, 60}, {219, 139}}) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(channel(image.pixel(x, y), c), pattern_channel(x, y, c)) << x << "," << y << " area";
            }
        }
        for (const auto& [x, y] : {std::pair{380, 10}, {5, 5}, {390, 290}, {300, 100}, {99, 100}, {220, 100}}) {
            for (int c = 0; c < 3; ++c) {
                EXPECT_LE(std::abs(channel(image.pixel(x, y), c) - dimmed(pattern_channel(x, y, c))), 1.0)
                    << x << "," << y << " dimmed";
            }
        }
    }
}

// The captured pointer shows at its captured place while its switch is on, also without any
// annotation: as it is inside the area, under the dimming outside it; with the switch off the
// desktop shows.
TEST(CapturePaint, CapturedPointerShowsWhileItsSwitchIsOn) {
    const auto pointer = capture_view::testing::solid_screen(30, 20, {0x20, 0xC0, 0x40, 0xFF});
    const QRgb colour = qRgb(0x40, 0xC0, 0x20);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        // One pointer image inside the area at (150, 100), and the same straddling its left edge.
        const auto image = paint_capture(1.0f, false, [&](capture_view::CaptureView& view) {
            view.frozen.set_cursor_overlay(capture_view::CursorOverlay{pointer, {150, 100, 30, 20}});
            view.frozen.set_include_cursor(on);
        });
        const auto straddling = paint_capture(1.0f, false, [&](capture_view::CaptureView& view) {
            view.frozen.set_cursor_overlay(capture_view::CursorOverlay{pointer, {85, 100, 30, 20}});
            view.frozen.set_include_cursor(on);
        });
        const auto pattern = [](int x, int y, int c) {
            return capture_view::testing::pattern_channel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), c);
        };
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(channel(image.pixel(160, 110), c), on ? channel(colour, c) : pattern(160, 110, c));
            EXPECT_EQ(channel(straddling.pixel(105, 110), c), on ? channel(colour, c) : pattern(105, 110, c));
            const double outside = dimmed(on ? channel(colour, c) : pattern(90, 110, c));
            EXPECT_LE(std::abs(channel(straddling.pixel(90, 110), c) - outside), 1.0);
        }
    }
}

}  // namespace
}  // namespace brivanta::capture_window
