/*
 * Checks how shadow, border, rounded corners and opacity are painted onto the image a pin exports.
 * One case compares the result byte for byte with the selection finish at scale 1, another reads a
 * zoomed shadow back pixel by pixel. In both, the content must already lie in a transparent frame
 * at its margins before the geometry, computed for those same margins, is painted over it in
 * place. The last case applies opacity to single pixels.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pin_window/chrome/pin_export_paint.hpp"
#include "selection_finish/rendering.hpp"

namespace brivanta::pin_window {
namespace {

image::BgraImage blank(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return image;
}

// Content whose pixel (x, y) is B = 10 x, G = 7 y, R 200, opaque.
image::BgraImage gradient(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image = blank(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(10 * x);
            p[1] = static_cast<std::uint8_t>(7 * y);
            p[2] = 200;
            p[3] = 255;
        }
    }
    return image;
}

SelectionFinishStyle card_style() {
    SelectionFinishStyle style;
    style.corner = 1;
    style.corner_radius = 6;
    style.shadow = 1;
    style.shadow_blur = 10;
    style.shadow_opacity = 0.5f;
    // R 0x20, G 0x30, B 0x40: three different bytes, so swapped channels show up when the zoomed
    // case reads them back.
    style.shadow_color = 0xFF203040;
    style.border = 1;
    style.border_thickness = 2;
    style.border_color = 0xC0FFFFFF;
    return style;
}

TEST(PinExportPaint, AtScaleOneItIsTheSelectionFinish) {
    const image::BgraImage content = gradient(24, 16);
    SelectionFinishStyle style = card_style();
    auto finished = selection_finish::apply_selection_finish(style, content);
    ASSERT_TRUE(finished);
    // The same content laid into a transparent frame at the margins, then painted here.
    const std::uint32_t margin = (finished->width - 24) / 2;
    image::BgraImage projected = blank(finished->width, finished->height);
    for (std::uint32_t y = 0; y < 16; ++y) {
        std::memcpy(&projected.pixels[((y + margin) * projected.width + margin) * 4], &content.pixels[y * 24 * 4], 24 * 4);
    }
    auto geometry = pin_presentation_preview_geometry({0, 0, 24, 16}, card_style(), margin, margin, 1.0);
    ASSERT_TRUE(geometry);
    paint_pin_appearance(projected, *geometry);
    EXPECT_EQ(projected.pixels, finished->pixels);
}

TEST(PinExportPaint, ZoomedShadowBandHoldsOnlyShadow) {
    SelectionFinishStyle style = card_style();
    style.border = 0;
    style.corner = 0;
    // 20 × 10 content with a 10 px shadow at zoom 2: 2 × (20 + 20) = 80 wide.
    image::BgraImage projected = blank(80, 60);
    for (std::uint32_t y = 20; y < 40; ++y) {
        for (std::uint32_t x = 20; x < 60; ++x) {
            std::uint8_t* p = &projected.pixels[(y * 80 + x) * 4];
            p[2] = 255;
            p[3] = 255;
        }
    }
    // The content rectangle is unzoomed (20 × 10), while the two offsets are in zoomed pixels: 10
    // px of shadow × 2 = 20.
    auto geometry = pin_presentation_preview_geometry({0, 0, 20, 10}, style, 20, 20, 2.0);
    ASSERT_TRUE(geometry);
    paint_pin_appearance(projected, *geometry);
    for (std::uint32_t y = 0; y < 60; ++y) {
        for (std::uint32_t x = 0; x < 80; ++x) {
            if (x >= 20 && x < 60 && y >= 20 && y < 40) continue;
            const std::uint8_t* p = &projected.pixels[(y * 80 + x) * 4];
            if (p[3] == 0) continue;
            // The colour must be the same at any non-zero alpha: the pixels are not premultiplied,
            // so a faint edge pixel differs in alpha alone.
            ASSERT_EQ(p[0], 0x40) << x << "," << y;
            ASSERT_EQ(p[1], 0x30);
            ASSERT_EQ(p[2], 0x20);
        }
    }
    // The loop above skips transparent pixels and would also pass with no shadow at all; this line
    // rules that out.
    EXPECT_GT(projected.pixels[(30 * 80 + 61) * 4 + 3], 0) << "shadow right beside the content";
    EXPECT_EQ(projected.pixels[(30 * 80 + 30) * 4 + 2], 255) << "the content stays";
}

TEST(PinExportPaint, Opacity) {
    struct Case {
        std::uint8_t opacity;
        std::uint8_t alpha;
        std::uint8_t expected_alpha;
        bool cleared;
    };
    // Alpha × opacity / 255 is rounded to the nearest value: 1 × 127 / 255 = 0.498 gives 0, 1 ×
    // 128 / 255 = 0.502 gives 1. A pixel that ends at alpha 0 loses its colour too.
    const Case cases[] = {{127, 1, 0, true}, {128, 1, 1, false}, {128, 255, 128, false}, {255, 1, 1, false}};
    for (const Case& c : cases) {
        image::BgraImage image = blank(1, 1);
        image.pixels = {10, 20, 30, c.alpha};
        apply_pin_export_opacity(image, c.opacity);
        EXPECT_EQ(image.pixels[3], c.expected_alpha) << int{c.opacity} << " " << int{c.alpha};
        EXPECT_EQ(image.pixels[0], c.cleared ? 0 : 10);
    }
}

}  // namespace
}  // namespace brivanta::pin_window
