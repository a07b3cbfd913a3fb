/*
 * Checks the geometry that links a displayed, possibly turned image to its source pixels: the
 * mapping back from display to source, the pixel grid lines, and the colour sample under the
 * pointer. The rotation code serves as the reference, since a test image whose bytes hold their
 * own coordinates shows after a turn where each pixel came from. Grid and sample both depend on a
 * view made of an offset and a zoom, clipped to an area.
 */
#include "viewer/image_viewer_grid.hpp"

#include <gtest/gtest.h>

#include <set>

#include "viewer/image_rotation.hpp"

namespace brivanta::viewer {
namespace {

// Every pixel of a 4 × 3 image carries its own position in its blue and green bytes.
image::BgraImage numbered(std::uint32_t width, std::uint32_t height) {
    image::BgraImage image{std::vector<std::uint8_t>(std::size_t{width} * height * 4), 0, width, height};
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            auto* p = image.pixels.data() + (std::size_t{y} * width + x) * 4;
            // Coordinates are stored in one byte each, so they stay unique only up to 256 pixels a
            // side.
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 200;
            p[3] = 255;
        }
    return image;
}

image::BgraImage turned(const image::BgraImage& source, std::uint8_t turns) {
    const auto plan = check_rotation_size(source.width, source.height, turns);
    // The tile covers the whole image, so its pixels are the complete turned image.
    auto tile = rotate_tile(*plan, {0, 0, source.width, source.height}, source, kRotationBufferBudget, {});
    return std::move(tile->pixels);
}

TEST(ImageViewerGrid, EveryDisplayedPixelMapsToTheSourcePixelTheRotationCopiedThere) {
    const auto source = numbered(4, 3);
    for (std::uint8_t turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(static_cast<int>(turns));
        const auto shown = turned(source, turns);
        for (std::uint32_t y = 0; y < shown.height; ++y)
            for (std::uint32_t x = 0; x < shown.width; ++x) {
                const auto at = display_to_source_pixel(4, 3, turns, x, y);
                ASSERT_TRUE(at);
                const auto* p = shown.pixels.data() + (std::size_t{y} * shown.width + x) * 4;
                EXPECT_EQ(at->first, p[0]);
                EXPECT_EQ(at->second, p[1]);
            }
        // The first column and the first row past the turned image have no source pixel. The
        // limits come from the turned size, which is 3 × 4 after an odd number of turns.
        EXPECT_FALSE(display_to_source_pixel(4, 3, turns, shown.width, 0));
        EXPECT_FALSE(display_to_source_pixel(4, 3, turns, 0, shown.height));
    }
    // A clockwise turn brings the bottom-left pixel to the top left, hence source (0, 2).
    EXPECT_EQ(display_to_source_pixel(4, 3, 1, 0, 0), (std::pair<std::uint32_t, std::uint32_t>{0, 2}));
}

TEST(ImageViewerGrid, LinesLieOnEveryInnerBoundaryOnlyAtTheLargestZoom) {
    const image::PixelRect area{0, 0, 1000, 1000};
    EXPECT_TRUE(pixel_grid_lines({5, 3, 7.99f}, 100, 100, area, 1).empty());
    // Offsets and a scale of 2 so that no term can be left out unnoticed.
    const auto lines = pixel_grid_lines({5, 3, 8}, 100, 60, area, 2);
    // Sets drop duplicates, so comparing their sizes with the total of 160 proves that no line is
    // drawn twice.
    std::set<float> columns, rows;
    for (const auto& line : lines) {
        if (line.height > line.width) {
            columns.insert(line.x);
            // Results are divided by the scale of 2: a line one unit thick becomes 0.5, and the
            // top offset 3 becomes 1.5.
            EXPECT_FLOAT_EQ(line.width, 0.5f);
            EXPECT_FLOAT_EQ(line.y, 1.5f);
            EXPECT_FLOAT_EQ(line.height, 60 * 8 / 2.0f);
        } else {
            rows.insert(line.y);
            EXPECT_FLOAT_EQ(line.x, 2.5f);
            EXPECT_FLOAT_EQ(line.width, 100 * 8 / 2.0f);
        }
    }
    ASSERT_EQ(columns.size(), 100u);
    ASSERT_EQ(rows.size(), 60u);
    EXPECT_EQ(lines.size(), 160u);
    // Lines sit on the leading edge of each pixel: the first at 5 / 2 = 2.5, the last at (5 + 792)
    // / 2 = 398.5.
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(columns.contains((5 + 8.0f * static_cast<float>(i)) / 2)) << i;
    for (int j = 0; j < 60; ++j) EXPECT_TRUE(rows.contains((3 + 8.0f * static_cast<float>(j)) / 2)) << j;
    // The far edges carry none.
    EXPECT_FALSE(columns.contains((5 + 800.0f) / 2));
}

TEST(ImageViewerGrid, AViewOfTooManyBoundariesOrOfNothingDrawsNoGrid) {
    // The limit applies to what is visible. At zoom 8 all 2000 columns fit into 17000 and the grid
    // is dropped, while an area 8000 wide shows 1000 of them and keeps it.
    EXPECT_TRUE(pixel_grid_lines({0, 0, 8}, 2000, 100, {0, 0, 17000, 900}, 1).empty());
    EXPECT_FALSE(pixel_grid_lines({0, 0, 8}, 2000, 100, {0, 0, 8000, 900}, 1).empty());
    // The image starts at 2000, beyond the area's right edge at 1000.
    EXPECT_TRUE(pixel_grid_lines({2000, 0, 8}, 100, 100, {0, 0, 1000, 1000}, 1).empty());
    EXPECT_TRUE(pixel_grid_lines({0, 0, 8}, 100, 100, {0, 0, 1000, 1000}, 0).empty());
}

TEST(ImageViewerGrid, TheSampleIsThePixelUnderThePointerOverTheBackdrop) {
    auto source = numbered(4, 3);
    // Source pixel (0, 2): half transparent, so the backdrop takes its share of every channel.
    auto* p = source.pixels.data() + (2 * 4 + 0) * 4;
    p[0] = 0x00, p[1] = 0x80, p[2] = 0xFF, p[3] = 128;
    const auto shown = turned(source, 1);
    const ImageViewTransform view{10, 20, 4};
    const image::PixelRect area{0, 0, 200, 200};
    const std::array<std::uint8_t, 3> backdrop{30, 60, 90};
    // The pointer is 3.9 and 0.5 inside the image. Divided by the zoom of 4, both fall within
    // display pixel (0, 0).
    const auto sample = sample_pixel_at(shown, 4, 3, 1, view, area, 10 + 3.9f, 20 + 0.5f, backdrop);
    ASSERT_TRUE(sample);
    EXPECT_EQ(sample->display_x, 0u);
    EXPECT_EQ(sample->display_y, 0u);
    EXPECT_EQ(sample->source_x, 0u);
    EXPECT_EQ(sample->source_y, 2u);
    // The weights 128 and 127 add up to 255, and the extra 127 rounds to nearest. Blue gives (0 +
    // 3810 + 127) / 255 = 15.
    const auto blend = [](int value, int under) { return (value * 128 + under * 127 + 127) / 255; };
    EXPECT_EQ(sample->blue, blend(0x00, 30));
    EXPECT_EQ(sample->green, blend(0x80, 60));
    EXPECT_EQ(sample->red, blend(0xFF, 90));
    EXPECT_EQ(format_color_hex(PixelSample{.red = 0xFF, .green = 0x80, .blue = 0x00}), "#FF8000");

    EXPECT_FALSE(sample_pixel_at(shown, 4, 3, 1, view, area, 200, 25, backdrop)) << "the area's right edge";
    EXPECT_FALSE(sample_pixel_at(shown, 4, 3, 1, view, area, 9, 25, backdrop)) << "left of the image";
    EXPECT_FALSE(sample_pixel_at(shown, 4, 3, 1, view, area, 10 + 12, 25, backdrop)) << "right of the turned image";
    // The pixels passed are 3 × 4, but an unturned 4 × 3 image needs 4 × 3, so the sample is
    // refused.
    EXPECT_FALSE(sample_pixel_at(shown, 4, 3, 0, view, area, 11, 21, backdrop)) << "pixels of another turn";
}

}  // namespace
}  // namespace brivanta::viewer
