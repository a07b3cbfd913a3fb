/*
 * Checks how a canvas source and its previews turn into what the window draws: a list of images
 * with their places, or one colour and no images. Places are in canvas pixels, and each tile keeps
 * the preview of the same index.
 */
#include <gtest/gtest.h>

#include "canvas/canvas_tiles.hpp"

namespace brivanta::canvas {
namespace {

// Full alpha throughout, so no flattened previews are needed.
BgraImage opaque(std::uint32_t width, std::uint32_t height) {
    BgraImage image{std::vector<std::uint8_t>(std::size_t{width} * height * 4, 255), 0, width, height};
    return image;
}

TEST(CanvasSourceDisplay, TilesAtTheirPlacesAndSolidSourcesAsAColour) {
    const auto tiled = new_canvas_source(opaque(16'385, 30));
    ASSERT_TRUE(tiled);
    const auto display = canvas_source_display(tiled->first, tiled->second);
    ASSERT_EQ(display.tiles.size(), 5u);
    EXPECT_FALSE(display.desktop);
    EXPECT_EQ(display.tiles[1].rect, (core::RectF{4096, 0, 4096, 30}));
    EXPECT_EQ(display.tiles[4].rect, (core::RectF{16'384, 0, 1, 30}));
    EXPECT_EQ(display.tiles[4].image, tiled->second[4]);

    const auto image = new_canvas_source(opaque(40, 20));
    ASSERT_TRUE(image);
    const auto one = canvas_source_display(image->first, image->second);
    // An image small enough to stay whole is still listed as one tile, covering the full canvas.
    ASSERT_EQ(one.tiles.size(), 1u);
    EXPECT_EQ(one.tiles[0].rect, (core::RectF{0, 0, 40, 20}));

    const auto solid = new_solid_canvas_source(0xFF336699, 30, 10);
    ASSERT_TRUE(solid);
    const auto colour = canvas_source_display(solid->first, solid->second);
    EXPECT_TRUE(colour.tiles.empty());
    EXPECT_EQ(colour.solid_colour, 0xFF336699u);
}

}  // namespace
}  // namespace brivanta::canvas
