/*
 * Checks the pieces from which a finish preview is built tile by tile: splitting the frame into
 * bands, blending and clearing pixels, laying a tile over a backdrop and rendering the content.
 * Tiles carry their position in the output frame, so rectangles are given in frame coordinates and
 * not relative to the tile. The last test compares a rendered content tile with the finished
 * image, since preview and output must agree byte for byte.
 */
#include "selection_finish/preview_tiles.hpp"

#include <cstring>
#include <tuple>

#include <gtest/gtest.h>

namespace brivanta::selection_finish {
namespace {

using P = SelectionFinishPreset;

TEST(FinishPreviewTiles, BandsMeetWithoutOverlapAndStayWithin4096) {
    // Two bands of 20 would overlap in a height of 30, so each is cut to 15 and no room is left
    // for side bands.
    EXPECT_EQ(split_finish_frame_bands(100, 30, 20), (std::vector<TileRect>{{0, 0, 100, 15}, {0, 15, 100, 15}}));
    const auto wide = split_finish_frame_bands(10000, 50, 20);
    ASSERT_GE(wide.size(), 3u);
    EXPECT_EQ(wide[0], (TileRect{0, 0, 4096, 20}));
    EXPECT_EQ(wide[1], (TileRect{4096, 0, 4096, 20}));
    // The rest of the top band: 10000 - 2 × 4096 = 1808.
    EXPECT_EQ(wide[2], (TileRect{8192, 0, 1808, 20}));
    // Every pixel of a large frame lies in exactly one band tile, and no tile exceeds 4096².
    const std::uint32_t width = 9000;
    const std::uint32_t height = 5000;
    // More than half of 5000, so the top and bottom bands shrink to 2500 each and cover the whole
    // frame.
    const std::uint32_t thickness = 4500;
    std::uint64_t covered = 0;
    const auto tiles = split_finish_frame_bands(width, height, thickness);
    for (const auto& tile : tiles) {
        EXPECT_LE(tile.width, kMaxTileSide);
        EXPECT_LE(tile.height, kMaxTileSide);
        EXPECT_TRUE(core::fits_within(tile, width, height));
        // Tiles that lie inside the frame, do not overlap and add up to its area must cover each
        // pixel exactly once.
        covered += tile.area();
        for (const auto& other : tiles) {
            if (&other != &tile) {
                EXPECT_FALSE(core::intersect(tile, other)) << tile.x << "," << tile.y;
            }
        }
    }
    EXPECT_EQ(covered, std::uint64_t{width} * height);  // the bands meet in the middle
    EXPECT_TRUE(split_finish_frame_bands(0, 10, 5).empty());
}

TEST(FinishPreviewTiles, BlendingAndClearing) {
    std::uint8_t white[4] = {255, 255, 255, 255};
    blend_pixel_over(white, 0x80FF0000);
    EXPECT_EQ(white[2], 255);
    // The colour is ARGB and the pixel BGRA. Alpha 0x80 leaves 127 of 255 of the white, so green
    // and blue drop to 127 while red stays full.
    EXPECT_EQ(white[1], 127);
    EXPECT_EQ(white[0], 127);
    EXPECT_EQ(white[3], 255);
    FinishTile tile{{10, 10, 4, 3}, std::vector<std::uint8_t>(4 * 3 * 4, 9)};
    // Columns from 12 and rows below 11 of the frame meet this tile, which starts at 10, 10, in
    // columns 2 and 3 of its first row.
    clear_tile_rect(tile, {12, 0, 100, 11});
    for (std::uint32_t y = 0; y < 3; ++y) {
        for (std::uint32_t x = 0; x < 4; ++x) {
            EXPECT_EQ(tile.pixels[(y * 4 + x) * 4], (y == 0 && x >= 2) ? 0 : 9) << x << "," << y;
        }
    }
}

TEST(FinishPreviewTiles, BackdropsAreDimmedOrChecked) {
    const RoundedContentShape shape{0, 100, 100};
    FinishTile tile{{0, 0, 2, 1}, std::vector<std::uint8_t>(8, 0)};
    const std::vector<std::uint8_t> backdrop{200, 100, 50, 0, 255, 255, 255, 255};
    composite_finish_tile_on_backdrop(tile, backdrop, shape, 0, 0, 0, 0, false);
    // A backdrop pixel with alpha 0 turns black whatever its colour bytes say. White is dimmed to
    // 136, about 0.53 of 255, the same factor that takes the checker's 224 to 119.
    EXPECT_EQ(tile.pixels, (std::vector<std::uint8_t>{0, 0, 0, 255, 136, 136, 136, 255}));
    // Inside the content (offset 10) and outside it (offset -50), on both checker colours.
    for (const auto& [offset, even, odd] : {std::tuple{10.0, 224, 192}, std::tuple{-50.0, 119, 102}}) {
        FinishTile checker{{0, 0, 32, 1}, std::vector<std::uint8_t>(32 * 4, 0)};
        composite_finish_tile_on_backdrop(checker, std::vector<std::uint8_t>(32 * 4, 0), shape, offset, 10, 0, 0, true);
        EXPECT_EQ(checker.pixels[0], even) << offset;
        EXPECT_EQ(checker.pixels[16 * 4], odd) << offset;
        EXPECT_EQ(checker.pixels[3], 255);
    }
}

TEST(FinishPreviewTiles, ContentTilesMatchTheFinishedOutput) {
    auto card = get_selection_finish_preset(P::Card);
    image::BgraImage content;
    content.width = 40;
    content.height = 30;
    content.pixels.assign(40 * 30 * 4, 0);
    for (std::size_t i = 0; i < content.pixels.size(); i += 4) {
        // Blue changes from pixel to pixel, so a tile that is shifted by a pixel or a row cannot
        // match by chance.
        content.pixels[i] = static_cast<std::uint8_t>(i);
        content.pixels[i + 3] = 255;
    }
    auto framed = apply_selection_finish(card, content);
    ASSERT_TRUE(framed);
    // The top-left corner tile of the output: the margin (shadow) and the content's corner.
    const TileRect rect{0, 0, 30, 25};
    // The source holds the bare content at its place in the output, 16 in from the top and left;
    // the margin stays transparent for the shadow to fill.
    std::vector<std::uint8_t> source(std::size_t{rect.width} * rect.height * 4, 0);
    for (std::uint32_t y = 16; y < rect.height; ++y) {
        for (std::uint32_t x = 16; x < rect.width; ++x) {
            std::memcpy(&source[(y * rect.width + x) * 4], &content.pixels[((y - 16) * 40 + (x - 16)) * 4], 4);
        }
    }
    auto tile = render_finish_content_tile(card, 40, 30, rect, source);
    ASSERT_TRUE(tile);
    ASSERT_EQ(tile->size(), source.size());
    for (std::uint32_t y = 0; y < rect.height; ++y) {
        for (std::uint32_t x = 0; x < rect.width; ++x) {
            for (std::uint32_t c = 0; c < 4; ++c) {
                EXPECT_EQ((*tile)[(y * rect.width + x) * 4 + c], framed->pixels[(y * framed->width + x) * 4 + c])
                    << x << "," << y << " channel " << c;
            }
        }
    }
    // The output is 40 + 2 × 16 = 72 wide, so 100 reaches past it. The region would also need 400
    // bytes, while source has 3000.
    EXPECT_FALSE(render_finish_content_tile(card, 40, 30, {0, 0, 100, 1}, source));
}

}  // namespace
}  // namespace brivanta::selection_finish
