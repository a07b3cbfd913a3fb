/*
 * Checks the effects that read pixels already on the canvas: mosaic, blur, the multiply marker and
 * the pixel eraser. A position-coded gradient serves as the sample, so bytes read from the wrong
 * place change the result. The per-pixel effect images are compared with a second route to the
 * same answer, either the list of mosaic cells or repeated plain blurs. Samples and effect images
 * each have their own origin on the canvas, and much of the arithmetic converts between the two.
 */
#include "render/sampling_effects.hpp"

#include <gtest/gtest.h>

namespace brivanta::render {
namespace {

// A canvas whose pixel (x, y) has B = x, G = y, R = x + y (mod 256), opaque.
BgraImage gradient(const PixelRect& rect) {
    BgraImage image = render::new_bgra_image(rect);
    for (std::uint32_t y = 0; y < rect.height; ++y)
        for (std::uint32_t x = 0; x < rect.width; ++x) {
            std::uint8_t* p = &image.pixels[(y * rect.width + x) * 4];
            // Adding the rectangle's origin ties the value to the canvas position, so gradients
            // made for different rectangles agree wherever those overlap.
            p[0] = static_cast<std::uint8_t>(rect.x + x);
            p[1] = static_cast<std::uint8_t>(rect.y + y);
            p[2] = static_cast<std::uint8_t>(rect.x + x + rect.y + y);
            p[3] = 255;
        }
    return image;
}

TEST(EffectBlock, ClampsAndDerivesTheBlurRadius) {
    struct Case { std::uint32_t in, block, radius; };
    // Blocks are held between 2 and 64, and the expected radius is a third of the block, truncated
    // but at least 1: 16 gives 5, 64 gives 21, and 2 gives 1 instead of 0.
    for (const Case c : {Case{0, 2, 1}, Case{1, 2, 1}, Case{2, 2, 1}, Case{5, 5, 1}, Case{16, 16, 5},
                         Case{1000, 64, 21}, Case{0xFFFFFFFFu, 64, 21}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(effect_block_size(c.in), c.block);
        EXPECT_EQ(effect_blur_radius(effect_block_size(c.in)), c.radius);
    }
}

TEST(MosaicCells, GridAndClippedCells) {
    const PixelRect canvas{0, 0, 100, 100};
    const PixelRect r{5, 5, 32, 16};
    // The rectangle spans x 5 to 37 and y 5 to 21. Moving those bounds outward to multiples of 16
    // gives 0 to 48 and 0 to 32.
    const PixelRect grid = mosaic_grid_rect(r, 16, canvas);
    EXPECT_EQ(grid, (PixelRect{0, 0, 48, 32}));
    // The sample covers the whole grid and not just the rectangle, because a cell's colour
    // averages its full square even where only a part is drawn. Cells come row by row, each cut to
    // the rectangle: widths 11, 16, 5 and heights 11, 5.
    const auto cells = mosaic_cells(gradient(grid), grid, r, 16);
    std::vector<PixelRect> rects;
    for (const auto& cell : cells) rects.push_back(cell.rect);
    EXPECT_EQ(rects, (std::vector<PixelRect>{{5, 5, 11, 11}, {16, 5, 16, 11}, {32, 5, 5, 11},
                                             {5, 16, 11, 5}, {16, 16, 16, 5}, {32, 16, 5, 5}}));
    // The first cell averages all of (0, 0)-(16, 16): B = G = 7 (7.5 truncated), R = 15.
    EXPECT_EQ(cells[0].colour, 0x0F0707u);
}

TEST(EffectImage, PerPixelMosaicMatchesTheCellList) {
    const PixelRect canvas{0, 0, 64, 64};
    const PixelRect r{16, 16, 16, 16};
    // Growing by 32 would begin at -16, so the result is clamped and is here the whole 64 × 64
    // canvas.
    const PixelRect sample_rect = grow_clamped(r, 32, canvas);
    // The predicate receives canvas coordinates, while the returned image starts at the
    // rectangle's corner. Canvas column 24 is therefore local column 8.
    const auto image = build_effect_image(EffectKind::Mosaic, gradient(sample_rect), sample_rect, r, 16,
                                          [](std::uint32_t x, std::uint32_t) { return x < 24; });
    ASSERT_TRUE(image.has_value());
    // The rectangle already lies on the 16-pixel grid, so it can serve as its own grid and yields
    // one cell.
    const auto cells = mosaic_cells(gradient(r), r, r, 16);
    ASSERT_EQ(cells.size(), 1u);
    const std::uint8_t* inside = &image->pixels[0];
    EXPECT_EQ(inside[0] | (inside[1] << 8) | (inside[2] << 16), static_cast<int>(cells[0].colour));
    EXPECT_EQ(inside[3], 255);
    EXPECT_EQ(image->pixels[(0 * 16 + 10) * 4 + 3], 0);  // x = 26 is outside: transparent
}

TEST(EffectImage, BlurUsesThreePassesOfTheBlockRadius) {
    const PixelRect canvas{0, 0, 40, 1};
    BgraImage sample = render::new_bgra_image(canvas);
    for (std::size_t i = 3; i < sample.pixels.size(); i += 4) sample.pixels[i] = 255;
    sample.pixels[20 * 4] = 255;  // one blue pixel in the middle
    BgraImage expected = sample;
    // Block 16 means radius 5, and the three passes are written out here so that a change in
    // either number shows up.
    for (int pass = 0; pass < 3; ++pass) render::box_blur_bgra(expected, 5);
    const auto image = build_effect_image(EffectKind::Blur, sample, canvas, canvas, 16,
                                          [](std::uint32_t, std::uint32_t) { return true; });
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->pixels, expected.pixels);
}

// The blur of an object inside a wider sample reads only as far as its inside pixels need; each
// inside pixel must still carry the byte of a blur of the whole sample, up to the sample's edges.
TEST(EffectImage, BlurredInsidePixelsMatchABlurOfTheWholeSample) {
    // The origin is away from zero so that mixing up canvas and sample coordinates picks other
    // pixels.
    const PixelRect sample_rect{10, 20, 70, 50};
    BgraImage sample = gradient(sample_rect);
    // Blue gets an uneven pattern in place of the smooth gradient: neighbouring pixels differ by
    // 148 modulo 251, so a window shifted by one pixel is likely to show.
    for (std::size_t i = 0; i < sample.pixels.size(); i += 4) sample.pixels[i] = static_cast<std::uint8_t>(i * 37 % 251);
    BgraImage blurred = sample;
    for (int pass = 0; pass < 3; ++pass) render::box_blur_bgra(blurred, effect_blur_radius(12));
    struct Case { const char* name; PixelRect r; };
    // Block 12 gives radius 4, so three passes look up to 12 pixels away. The middle case has at
    // least that much sample on all four sides; the corner case has to clip its windows at the top
    // and left.
    const Case cases[] = {{"in the middle", {35, 40, 20, 12}}, {"at the sample's corner", {10, 20, 9, 7}},
                          {"the whole sample", sample_rect}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A disc of inside pixels, so the inside bounds are narrower than R.
        const auto inside = [&](std::uint32_t x, std::uint32_t y) {
            // Doubled distances from the centre, in integers.
            const std::int64_t dx = 2 * std::int64_t{x} - (2 * std::int64_t{c.r.x} + c.r.width);
            const std::int64_t dy = 2 * std::int64_t{y} - (2 * std::int64_t{c.r.y} + c.r.height);
            // Doubling the distances puts the centre on an integer even for odd sizes, and the
            // factor 4 matches that doubling. For height 12 the limit is 576 / 5 = 115, a radius
            // of about 5.4 pixels.
            return dx * dx + dy * dy < 4 * std::int64_t{c.r.height} * c.r.height / 5;
        };
        const auto image = build_effect_image(EffectKind::Blur, sample, sample_rect, c.r, 12, inside);
        ASSERT_TRUE(image.has_value());
        for (std::uint32_t y = c.r.y; y < c.r.y + c.r.height; ++y)
            for (std::uint32_t x = c.r.x; x < c.r.x + c.r.width; ++x) {
                // The effect image is indexed from the object's corner and the reference blur from
                // the sample's corner.
                const std::uint8_t* got = &image->pixels[((y - c.r.y) * c.r.width + (x - c.r.x)) * 4];
                const std::uint8_t* want = &blurred.pixels[((y - sample_rect.y) * sample_rect.width + (x - sample_rect.x)) * 4];
                // Outside pixels must be zero in the colour bytes too, not just in alpha.
                const std::array<std::uint8_t, 4> expected = inside(x, y) ? std::array<std::uint8_t, 4>{want[0], want[1], want[2], 255}
                                                                          : std::array<std::uint8_t, 4>{0, 0, 0, 0};
                ASSERT_EQ((std::array<std::uint8_t, 4>{got[0], got[1], got[2], got[3]}), expected) << "x " << x << " y " << y;
            }
    }
}

TEST(MultiplyTiles, GridCellsAndMarkerColour) {
    // The rectangle spans x 2000 to 2100 and so crosses the tile border at 2048. Tiles are cut to
    // the canvas, not to the rectangle, and the second is 3000 − 2048 = 952 wide. The expanded
    // forms add one pixel on each side where the canvas has one.
    const auto tiles = multiply_tile_rects({2000, 10, 100, 10}, {0, 0, 3000, 100});
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].core, (PixelRect{0, 0, 2048, 100}));
    EXPECT_EQ(tiles[0].expanded, (PixelRect{0, 0, 2049, 100}));
    EXPECT_EQ(tiles[1].core, (PixelRect{2048, 0, 952, 100}));
    EXPECT_EQ(tiles[1].expanded, (PixelRect{2047, 0, 953, 100}));
    BgraImage red = render::new_bgra_image({0, 0, 1, 1});
    red.pixels = {0, 0, 255, 200};
    // Each channel is source times marker over 255, so red gives 255 × 0x80 / 255 = 128 and the
    // source's alpha of 200 is kept.
    EXPECT_EQ(multiply_tile_image(red, 0x80FF40).pixels, (std::vector<std::uint8_t>{0, 0, 128, 200}));
}

TEST(PixelEraser, HalfOpacityBringsBackHalfTheSource) {
    BgraImage white = render::new_bgra_image({0, 0, 2, 1});
    std::fill(white.pixels.begin(), white.pixels.end(), 255);
    BgraImage red = white;
    red.pixels = {0, 0, 255, 255, 0, 0, 255, 255};
    render::CoverageMask mask = render::CoverageMask::zeroed({0, 0, 2, 1});
    // One byte per pixel: the first is fully erased and the second untouched.
    mask.bytes = {255, 0};
    const BgraImage out = pixel_eraser_image(white, red, mask, 0.5f);
    // Where the mask is 255, half opacity moves the red pixel half-way to the white source: blue
    // and green reach 127.5, rounded to 128. The unmasked pixel keeps its red.
    EXPECT_EQ(out.pixels, (std::vector<std::uint8_t>{128, 128, 255, 255, 0, 0, 255, 255}));
}

}  // namespace
}  // namespace brivanta::render
