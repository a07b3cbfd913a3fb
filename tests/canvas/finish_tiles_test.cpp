/*
 * Checks how a rounded area is split into corner tiles, and how a tile's pixels become an uploaded
 * image. An upload has three outcomes: an error, success without a tile, or success with one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "canvas/finish_tiles.hpp"

namespace brivanta::canvas {
namespace {

using image::PixelRect;
using Squares = std::vector<PixelRect>;

// The order is top left, top right, bottom right, bottom left. The radius is rounded up, 12.2 to
// 13, and limited on each axis by itself: across 5 pixels the left square gets 3 and the right one
// the remaining 2, while a 1 × 20 area keeps its height of 8.
TEST(FinishCornerSquares, TileTheCornersWithoutOverlap) {
    struct Case {
        std::uint32_t width, height;
        double radius;
        Squares squares;
    };
    const Case cases[] = {
        {5, 5, 10, {{0, 0, 3, 3}, {3, 0, 2, 3}, {3, 3, 2, 2}, {0, 3, 3, 2}}},
        {5, 5, 2.5, {{0, 0, 3, 3}, {3, 0, 2, 3}, {3, 3, 2, 2}, {0, 3, 3, 2}}},
        {100, 40, 12.2, {{0, 0, 13, 13}, {87, 0, 13, 13}, {87, 27, 13, 13}, {0, 27, 13, 13}}},
        {100, 40, 0, {}},
        {1, 20, 8, {{0, 0, 1, 8}, {0, 12, 1, 8}}},  // the right squares have width 0
        {30, 20, std::numeric_limits<double>::quiet_NaN(), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(finish_corner_squares(c.width, c.height, c.radius), c.squares) << c.width << "x" << c.height;
}

image::BgraImage transparent(std::uint32_t w, std::uint32_t h) {
    return {std::vector<std::uint8_t>(std::size_t{w} * h * 4, 0), 0, w, h};
}

TEST(UploadBgraTile, SkipsInvisibleTilesAndRefusesShortBuffers) {
    const PixelRect rect{4, 5, 3, 2};
    auto none = upload_bgra_tile(rect, transparent(3, 2), FinishTileKind::shadow_ring);
    // The outer result tells of failure; the inner one is empty when there is nothing to see.
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    auto faint = transparent(3, 2);
    // Byte 19 is the alpha of the fifth pixel. A single alpha of 1 is enough to make the tile
    // count as visible.
    faint.pixels[4 * 4 + 3] = 1;
    auto uploaded = upload_bgra_tile(rect, faint, FinishTileKind::border_ring);
    ASSERT_TRUE(uploaded);
    ASSERT_TRUE(*uploaded);
    EXPECT_EQ((*uploaded)->rect, rect);
    EXPECT_EQ((*uploaded)->kind, FinishTileKind::border_ring);
    EXPECT_EQ((*uploaded)->image.frame(0)->pixels, faint.pixels);
    EXPECT_NE((*uploaded)->image.id(), 0u);

    // Leaves 20 of the 24 bytes that 3 × 2 pixels need, while the stated size stays the same.
    faint.pixels.resize(5 * 4);
    auto refused = upload_bgra_tile(rect, faint, FinishTileKind::shadow_ring);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "选区边带像素尺寸无效");
}

}  // namespace
}  // namespace brivanta::canvas
