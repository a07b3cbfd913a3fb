/*
 * Checks that pixel_rect_in_canvas widens a float rectangle to whole pixels, clips it to the
 * canvas and yields nullopt when nothing is left.
 */
#include "image/pixel_rect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace brivanta::image {
namespace {

TEST(PixelRectInCanvas, CoversTouchedPixelsInsideTheCanvas) {
    const PixelRect canvas{0, 0, 100, 50};
    struct Case { const char* name; core::RectF rect; std::optional<PixelRect> want; };
    // Edges round outwards: x from 10.2 to 13.3 covers pixels 10 to 13, so the width is 4.
    const Case cases[] = {
        {"fractional edges", {10.2f, 5.9f, 3.1f, 0.2f}, PixelRect{10, 5, 4, 2}},
        {"entirely left", {-20, 5, 10, 10}, std::nullopt},
        {"clipped at the far edges", {90.5f, 45, 100, 100}, PixelRect{90, 45, 10, 5}},
        {"huge values saturate", {-1e30f, -1e30f, 3e30f, 3e30f}, PixelRect{0, 0, 100, 50}},
        {"NaN becomes zero", {std::nanf(""), 0, 5, 5}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pixel_rect_in_canvas(c.rect, canvas), c.want);
    }
}

TEST(PixelRectInCanvas, AnyRectangleOfTheCanvasLimits) {
    // The canvas starts at x = 128, so 100 to 150 keeps 150 - 128 = 22 columns, and the result is
    // not made relative to that origin.
    EXPECT_EQ(pixel_rect_in_canvas({100, 10, 50, 5}, {128, 0, 72, 100}), (PixelRect{128, 10, 22, 5}));
}

}  // namespace
}  // namespace brivanta::image
