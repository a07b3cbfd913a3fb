// The part of a pin's image its window shows, for images shifted and scaled in the window, checked
// against the window's corners mapped back through the inverse transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pin_window/pin_image_transform.hpp"

namespace brivanta::pin_window {
namespace {

// Recomputes the visible part by a second route. For the first case the window corners map back to
// (15, -6) and (165, 84); clipped to the 200 × 100 image that leaves x 15, y 0, 150 wide and 84
// high.
TEST(PinImageTransform, TheVisibleRectIsTheWindowMappedBackAndClippedToTheImage) {
    struct Case {
        std::string what;
        double scale, dx, dy;
        std::uint32_t image_width, image_height, client_width, client_height;
    };
    const Case cases[] = {
        {"shifted left and down, zoomed in", 2.0, -30, 12, 200, 100, 300, 180},
        {"zoomed out inside the window", 0.5, 7, 3, 400, 260, 220, 150},
        {"wider than tall, cut on the right only", 1.5, 0, -9, 320, 90, 240, 200},
    };
    for (const auto& c : cases) {
        PinImageTransform transform{QTransform(c.scale, 0, 0, c.scale, c.dx, c.dy), 1.25f, c.image_width, c.image_height,
                                    c.client_width, c.client_height};
        const QTransform back = transform.device.inverted();
        const QPointF a = back.map(QPointF(0, 0));
        const QPointF b = back.map(QPointF(c.client_width, c.client_height));
        // Clipping to the image matters when it does not fill the window: the second case maps
        // back to (-14, -6) and (426, 294), so the whole 400 × 260 image is expected.
        const double x0 = std::max(0.0, a.x()), y0 = std::max(0.0, a.y());
        const double x1 = std::min<double>(c.image_width, b.x()), y1 = std::min<double>(c.image_height, b.y());
        const auto visible = pin_visible_image_rect(transform);
        EXPECT_FLOAT_EQ(visible.x, static_cast<float>(x0)) << c.what;
        EXPECT_FLOAT_EQ(visible.y, static_cast<float>(y0)) << c.what;
        EXPECT_FLOAT_EQ(visible.width, static_cast<float>(x1 - x0)) << c.what;
        EXPECT_FLOAT_EQ(visible.height, static_cast<float>(y1 - y0)) << c.what;
    }
}

// The transform gives device pixels, and the view wants logical ones, so the result is divided by
// the window scale of 1.25: (40, 10) becomes device (50, 32), then view (40, 25.6).
TEST(PinImageTransform, ViewPointsAreDevicePointsOverTheWindowScale) {
    const PinImageTransform transform{QTransform(2.0, 0, 0, 2.0, -30, 12), 1.25f, 200, 100, 300, 180};
    const ui::Point p = transform.to_view(40, 10);
    EXPECT_FLOAT_EQ(p.x, (40 * 2.0f - 30) / 1.25f);
    EXPECT_FLOAT_EQ(p.y, (10 * 2.0f + 12) / 1.25f);
    // An image entirely outside the window shows nothing.
    const PinImageTransform away{QTransform(1.0, 0, 0, 1.0, 500, 0), 1.0f, 100, 100, 300, 180};
    // The window's right edge maps back to image x -200, left of the image's start at 0. Without a
    // floor the width would come out as -200, so zero is the rule to keep.
    EXPECT_EQ(pin_visible_image_rect(away).width, 0.0f);
}

}  // namespace
}  // namespace brivanta::pin_window
