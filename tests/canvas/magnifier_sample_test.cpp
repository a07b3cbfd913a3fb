/*
 * Follows a pointer position from the desktop cursor to the pixels shown or captured. Cursor
 * positions are first made relative to the canvas, and a lost cursor must leave the stored pixels
 * alone. The sampler then reads the source round the pointer and keeps its result until the
 * request changes. The last test crops an area out of a source and checks that the crop starts at
 * the right column.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "canvas/magnifier_sample.hpp"
#include "render/raster.hpp"

namespace brivanta::canvas {
namespace {

// 1000 × 800 with every pixel's colour from its position.
render::SceneSource gradient_source() {
    const std::uint32_t w = 1000, h = 800;
    image::BgraImage image = render::new_bgra_image({0, 0, w, h});
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            // Four bytes a pixel in the order blue, green, red, alpha. Blue and green hold the low
            // 8 bits of x and y, so the pattern repeats every 256 pixels.
            auto* p = &image.pixels[(std::size_t{y} * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 7;
            p[3] = 255;
        }
    render::SceneSource source;
    source.images.push_back({std::make_shared<const image::BgraImage>(std::move(image)), {0, 0, w, h}});
    source.canvas = {0, 0, w, h};
    return source;
}

TEST(MagnifierSampler, SamplesOnceAPixelAndAgainOnASwitch) {
    const auto source = gradient_source();
    MagnifierSampler sampler;
    // The last pixel of the canvas, where a sample centred on the pointer would reach past both
    // edges.
    MagnifierRequest r{.shown = true, .x = 999, .y = 799, .canvas_width = 1000, .canvas_height = 800};
    ASSERT_TRUE(sampler.refresh(r, source));
    const auto first = sampler.sample();
    // These are not canvas coordinates: 999, 799 comes back as 23, 23.
    EXPECT_EQ(first->pixel_x, 23u);
    EXPECT_EQ(first->pixel_y, 23u);
    // 999 & 0xFF = 231 and 799 & 0xFF = 31, so the colour is 0x071FE7, with no alpha in the top
    // byte.
    EXPECT_EQ(first->colour, (7u << 16) | (std::uint32_t{799 & 0xFF} << 8) | (999 & 0xFF));
    ASSERT_TRUE(sampler.refresh(r, source));
    EXPECT_EQ(sampler.sample(), first);  // same pixel: kept
    r.base_layer = true;
    ASSERT_TRUE(sampler.refresh(r, source));
    EXPECT_NE(sampler.sample(), first);  // the switch changed: sampled again
    r.has_selection = true;
    EXPECT_FALSE(sampler.refresh(r, source));
    // A refused refresh also drops the old sample, so nothing stale stays on show.
    EXPECT_FALSE(sampler.sample());
    r.has_selection = false;
    r.x = 1000;  // the canvas's right edge
    EXPECT_FALSE(sampler.refresh(r, source));
}

TEST(PointerPixel, RelativeToTheCanvasAndOnlyOnIt) {
    // −1900 − (−1920) = 20.
    EXPECT_EQ(pointer_pixel_from_cursor(-1900, 30, -1920, 0, 3840, 1080), (core::Point<std::int32_t>{20, 30}));
    EXPECT_EQ(pointer_pixel_from_cursor(-1921, 30, -1920, 0, 3840, 1080), std::nullopt);  // left of it
    EXPECT_EQ(pointer_pixel_from_cursor(1920, 30, -1920, 0, 3840, 1080), std::nullopt);   // x = width
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // The lowest 32-bit value minus 10 doesn't fit in 32 bits; a wrapped result could look like a
    // valid pixel.
    EXPECT_EQ(pointer_pixel_from_cursor(kMin, 0, 10, 0, 100, 100), std::nullopt);  // overflow
}

TEST(PointerPixel, SyncKeepsThePixelsWhenTheCursorIsLost) {
    // A canvas of two screens starting 1920 left of the primary one.
    const core::DesktopRect canvas{-1920, 0, 3840, 1080};
    struct Case {
        const char* what;
        std::optional<core::Point<std::int32_t>> cursor;
        PointerSync sync;
        core::Point<std::int32_t> current, sampled;
    };
    // Only a real move writes to the pixels, and then to both. For the same pixel, −1915 + 1920 =
    // 5, the last sampled one stays at {1, 2}.
    const Case cases[] = {
        {"moved", core::Point<std::int32_t>{-1900, 30}, PointerSync::moved, {20, 30}, {20, 30}},
        {"same pixel", core::Point<std::int32_t>{-1915, 7}, PointerSync::unchanged, {5, 7}, {1, 2}},
        {"left of the canvas", core::Point<std::int32_t>{-1921, 30}, PointerSync::lost, {5, 7}, {1, 2}},
        {"cursor unreadable", std::nullopt, PointerSync::lost, {5, 7}, {1, 2}},
    };
    for (const auto& c : cases) {
        // Set anew for each row, since the call changes it in place.
        PointerPixels pixels{{5, 7}, {1, 2}};
        EXPECT_EQ(sync_pointer_from_cursor(pixels, c.cursor, canvas), c.sync) << c.what;
        EXPECT_EQ(pixels.current, c.current) << c.what;
        EXPECT_EQ(pixels.last_sampled, c.sampled) << c.what;
    }
}

TEST(CaptureAreaPixels, CropsTheSourceAndRefusesRectanglesOutsideIt) {
    image::BgraImage image{std::vector<std::uint8_t>(40 * 30 * 4, 200), 0, 40, 30};
    // Only blue is overwritten, with the column number, so the first byte of a crop tells where it
    // began.
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) image.pixels[i] = static_cast<std::uint8_t>(i / 4 % 40);
    const auto source = new_canvas_source(std::move(image));
    ASSERT_TRUE(source);
    const render::Scene scene;
    const auto part = render_capture_area_pixels(source->first, scene, {5, 7, 10, 3});
    ASSERT_TRUE(part) << part.error().message().zh;
    EXPECT_EQ(part->width, 10u);
    EXPECT_EQ(part->pixels[0], 5);  // column 5 of the source
    // One rectangle has no width; the other ends at 35 + 10 = 45 in an image 40 wide. Both get the
    // same message.
    for (const image::PixelRect bad : {image::PixelRect{0, 0, 0, 5}, image::PixelRect{35, 0, 10, 5}}) {
        const auto refused = render_capture_area_pixels(source->first, scene, bad);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().zh, "裁剪范围超出原图");
    }
}

}  // namespace
}  // namespace brivanta::canvas
