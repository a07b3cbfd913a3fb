/*
 * Draws text on small canvases and checks where the ink lands, plus the byte order and alpha of
 * exported images. Most tests draw on a cleared coverage canvas, reduce it to the bounding box of
 * its inked pixels and compare that with the box or origin they asked for. The limits leave a few
 * pixels of room, since glyph shapes do not fill their line exactly.
 */
#include "text/painter.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/offscreen_qt.hpp"
#include "text/canvas.hpp"

namespace brivanta::text {
namespace {

// Drawing text needs a GUI application for its font database; tests run without a display.
class TextPainterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::start_offscreen_qt(); }
};

Font test_font() {
    FontSpec spec;
    spec.pixel_size = 20;
    spec.prefer_antialias = true;
    return Font(spec);
}

// Cleared to zero, so that any other value read through at() is ink.
GlyphCanvas coverage_canvas(std::uint32_t width, std::uint32_t height) {
    auto canvas = GlyphCanvas::create(width, height, CanvasFormat::coverage);
    EXPECT_TRUE(canvas);
    canvas->fill({0, 0, 0, 0});
    return std::move(*canvas);
}

std::uint8_t at(const GlyphCanvas& canvas, std::uint32_t x, std::uint32_t y) {
    return canvas.row(y)[x];
}

// The box of inked pixels: left, top, right, bottom (exclusive).
struct InkBox {
    // Starts inside out, so that the first inked pixel sets all four sides; a blank canvas leaves
    // left and top at UINT32_MAX.
    std::uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;
};

InkBox ink_box(const GlyphCanvas& canvas) {
    InkBox box;
    for (std::uint32_t y = 0; y < canvas.height(); ++y)
        for (std::uint32_t x = 0; x < canvas.width(); ++x) {
            if (at(canvas, x, y) == 0) continue;
            box.left = std::min(box.left, x), box.top = std::min(box.top, y);
            // One is added because right and bottom are exclusive: ink in column 5 alone gives
            // left 5 and right 6.
            box.right = std::max(box.right, x + 1), box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
}

TEST_F(TextPainterTest, WholePixelTranslationMovesInkExactly) {
    const ShapedLine line = shape_line("Text 文字", test_font());
    GlyphCanvas plain = coverage_canvas(120, 50);
    GlyphCanvas moved = coverage_canvas(120, 50);
    TextPainter(plain, {0, 0, 0, 255}).draw_line(line, {2, 1});
    TextPainter(moved, {0, 0, 0, 255}, Transform::translation(7, 4)).draw_line(line, {2, 1});
    std::size_t inked = 0;
    // The limits are 50 - 4 rows and 120 - 7 columns, so the shifted read stays inside the moved
    // canvas.
    for (std::uint32_t y = 0; y < 46; ++y)
        for (std::uint32_t x = 0; x < 113; ++x) {
            ASSERT_EQ(at(moved, x + 7, y + 4), at(plain, x, y)) << x << "," << y;
            inked += at(plain, x, y) != 0 ? 1u : 0u;
        }
    // Two blank canvases would also match pixel for pixel, so this makes sure that text was drawn.
    EXPECT_GT(inked, 100u);
}

TEST_F(TextPainterTest, CentresOneLineInItsBox) {
    GlyphCanvas canvas = coverage_canvas(160, 70);
    TextPainter(canvas, {0, 0, 0, 255})
        .draw_in_box(test_font(), "88\n88", {30, 10, 100, 50}, BoxLayout::centred_line);
    const InkBox ink = ink_box(canvas);
    // One line (the line feed does not break it), centred on (80, 35).
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 80.0, 2.0);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 35.0, 3.0);
    // At a pixel size of 20, two lines of digits would be taller than this.
    EXPECT_LT(ink.bottom - ink.top, 22u);
}

TEST_F(TextPainterTest, SetsLinesFromTheTopLeftCorner) {
    GlyphCanvas canvas = coverage_canvas(160, 90);
    TextPainter(canvas, {0, 0, 0, 255})
        .draw_in_box(test_font(), "88\n88", {30, 10, 100, 70}, BoxLayout::top_left_lines);
    const InkBox ink = ink_box(canvas);
    // The ink may start a little right of and below the corner (30, 10), because of the glyph's
    // side bearing and the space above the digits.
    EXPECT_GE(ink.left, 30u);
    EXPECT_LT(ink.left, 34u);
    EXPECT_GE(ink.top, 10u);
    EXPECT_LT(ink.top, 20u);
    // Two lines of text.
    EXPECT_GT(ink.bottom - ink.top, 36u);
}

// Turned by −90°, a line runs upwards from its origin with its top towards the left.
TEST_F(TextPainterTest, TurnsCopiesAboutTheirOrigins) {
    GlyphCanvas canvas = coverage_canvas(100, 120);
    const core::Point<double> origin[] = {{30, 100}};
    // The origin is the start of the baseline. Turned, the word's length runs up from y = 100 and
    // its height lies along x, so the ink must be over twice as tall as it is wide.
    TextPainter(canvas, {0, 0, 0, 255}).draw_turned_copies(test_font(), "WIDE", origin, -90.0);
    const InkBox ink = ink_box(canvas);
    EXPECT_GE(ink.left, 30u);
    EXPECT_LE(ink.right, 30u + 30);
    EXPECT_LE(ink.bottom, 101u);
    EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
}

// An alpha of 40 shows whether colours come back straight: left premultiplied, blue 10 would read
// as about 2. The screen format is tested with an opaque colour. The three different channel
// values reveal swapped bytes.
TEST_F(TextPainterTest, ImagesKeepBgraByteOrderAndStraightAlpha) {
    for (const CanvasFormat format : {CanvasFormat::bgra, CanvasFormat::screen}) {
        auto canvas = GlyphCanvas::create(3, 2, format);
        ASSERT_TRUE(canvas);
        const image::BgraColour colour{
            10, 20, 30, format == CanvasFormat::bgra ? std::uint8_t{40} : std::uint8_t{255}};
        canvas->fill(colour);
        const image::BgraImage image = canvas->to_image();
        ASSERT_TRUE(image.has_consistent_size());
        EXPECT_EQ(image.width, 3u);
        for (std::size_t k = 0; k < image.pixels.size(); k += 4)
            ASSERT_EQ((image::BgraColour{image.pixels[k], image.pixels[k + 1], image.pixels[k + 2],
                                         image.pixels[k + 3]}),
                      colour);
    }
}

} // namespace
} // namespace brivanta::text
