/*
 * Composes patterned screen layers into a plain and a dimmed picture and compares single pixels
 * with their source. A refresh returns false when the layers cannot be copied pixel for pixel onto
 * the whole canvas, so callers need another way to draw then. The number passed first identifies
 * the source and decides, together with the canvas, whether the existing pictures are kept.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "canvas/frozen_backdrop.hpp"
#include "render/raster.hpp"

namespace brivanta::canvas {
namespace {

// Black at alpha 119 leaves (255 − 119) / 255 of each channel, so 120 becomes 64.
const QColor kDim(0, 0, 0, 119);

// A layer of `width` × `height` whose pixels differ along both axes and between layers (`seed`).
render::SourceImage layer(image::PixelRect rect, std::uint8_t seed, std::uint8_t alpha = 255,
                          std::uint32_t width = 0, std::uint32_t height = 0) {
    // A size of 0 means the size of the rectangle. Any other size makes a layer whose pixels would
    // have to be scaled to fit.
    width = width ? width : rect.width;
    height = height ? height : rect.height;
    image::BgraImage image = render::new_bgra_image({0, 0, width, height});
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            auto* p = &image.pixels[(std::size_t{y} * width + x) * 4];
            // Values wrap at 256, for example 19 × 7 + 200 = 333 becomes 77. Neighbouring columns
            // still differ, so a copy shifted sideways is noticed.
            p[0] = static_cast<std::uint8_t>(x * 7 + seed);
            p[1] = static_cast<std::uint8_t>(y * 11);
            p[2] = static_cast<std::uint8_t>(seed + x + 3 * y);
            p[3] = alpha;
        }
    return {std::make_shared<const image::BgraImage>(std::move(image)), rect};
}

// Reads one byte of a four-byte pixel, so c must be 0 to 3 and the picture must have 32 bits per
// pixel.
int channel(const QImage& image, int x, int y, int c) {
    return image.constScanLine(y)[static_cast<std::size_t>(x) * 4 + static_cast<std::size_t>(c)];
}

TEST(FrozenBackdrop, TwoScreensShowPlainAndDimmedAtTheirPlaces) {
    const image::PixelRect canvas{0, 0, 50, 20};
    const std::vector layers{layer({0, 0, 30, 20}, 10), layer({30, 0, 20, 20}, 200)};
    FrozenBackdrop backdrop;
    ASSERT_TRUE(backdrop.refresh(1, layers, canvas, kDim));
    ASSERT_EQ(backdrop.plain().size(), QSize(50, 20));
    ASSERT_EQ(backdrop.dimmed().size(), QSize(50, 20));
    // Columns 29 and 30 lie on either side of the seam between the screens, where an offset by one
    // would show.
    for (const auto& [x, y] : {std::pair{0, 0}, {29, 3}, {30, 3}, {49, 19}, {12, 17}}) {
        const auto& source = x < 30 ? layers[0] : layers[1];
        // Turns the canvas column into one of the layer: 30 becomes 0 on the second screen.
        const auto lx = static_cast<std::uint32_t>(x) - source.rect.x;
        const auto* want = &source.image->pixels[(std::size_t{static_cast<std::uint32_t>(y)} * source.rect.width + lx) * 4];
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(channel(backdrop.plain(), x, y, c), want[c]) << x << "," << y;
            // A difference of 1 is allowed because the blended value is rounded.
            EXPECT_LE(std::abs(channel(backdrop.dimmed(), x, y, c) - want[c] * (255.0 - 119.0) / 255.0), 1.0)
                << x << "," << y;
        }
    }
}

TEST(FrozenBackdrop, RefusesWhatACopyWouldNotShowExactly) {
    const image::PixelRect canvas{0, 0, 40, 20};
    // The gap leaves columns 15 to 19 uncovered, and the scaled layer has 80 × 40 pixels for a
    // place of 40 × 20.
    const struct {
        const char* what;
        std::vector<render::SourceImage> layers;
    } cases[] = {
        {"a gap between the screens", {layer({0, 0, 15, 20}, 1), layer({20, 0, 20, 20}, 2)}},
        {"translucent pixels", {layer({0, 0, 40, 20}, 1, 200)}},
        {"a layer shown scaled", {layer({0, 0, 40, 20}, 1, 255, 80, 40)}},
        {"no layers", {}},
    };
    for (const auto& c : cases) {
        // A new backdrop for each case, so no earlier result can influence the answer.
        FrozenBackdrop backdrop;
        EXPECT_FALSE(backdrop.refresh(1, c.layers, canvas, kDim)) << c.what;
    }
}

TEST(FrozenBackdrop, ComposesAgainOnlyForAnotherSourceOrCanvas) {
    const image::PixelRect canvas{0, 0, 30, 10};
    const std::vector layers{layer(canvas, 5)};
    FrozenBackdrop backdrop;
    ASSERT_TRUE(backdrop.refresh(7, layers, canvas, kDim));
    // Qt gives an image with new contents another cache key, so an equal key means the picture was
    // not composed again.
    const auto first = backdrop.dimmed().cacheKey();
    ASSERT_TRUE(backdrop.refresh(7, layers, canvas, kDim));
    EXPECT_EQ(backdrop.dimmed().cacheKey(), first);
    // Layers and canvas are the same as before; the new source number alone makes it compose
    // again.
    ASSERT_TRUE(backdrop.refresh(8, layers, canvas, kDim));
    EXPECT_NE(backdrop.dimmed().cacheKey(), first);
}

}  // namespace
}  // namespace brivanta::canvas
