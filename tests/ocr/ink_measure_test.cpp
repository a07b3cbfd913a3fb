/*
 * Checks how a quad around text is fitted to the dark or light ink inside it. Small canvases with
 * block glyphs are drawn, a homography and a pixel window are derived from the quad, and the
 * measurement returns a tightened quad with the start and end of the ink, or nothing if the
 * surroundings are unsuitable. Word mode keeps the full width and is stricter than line mode,
 * which also trims the ends. The last tests cover the geometry helpers and cancellation.
 */
#include <gtest/gtest.h>

#include "ocr/ink_measure.hpp"

namespace brivanta::ocr {
namespace {

// A plain image to draw text-like blocks on.
struct Canvas {
    // Three floats for each pixel, row by row, with 255 as white.
    ppocr::OcrRgbImage image;
    Canvas(std::uint32_t width, std::uint32_t height, float value = 255) {
        image.width = width;
        image.height = height;
        image.pixels.assign(std::size_t{width} * height * 3, value);
    }
    // The right and bottom limits are exclusive and nothing is clipped, so callers must stay
    // inside the image.
    void fill(std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1, float value) {
        for (std::uint32_t y = y0; y < y1; ++y) {
            for (std::uint32_t x = x0; x < x1; ++x) {
                for (std::size_t c = 0; c < 3; ++c)
                    image.pixels[(std::size_t{y} * image.width + x) * 3 + c] = value;
            }
        }
    }
    // Glyph blocks 8 pixels wide from rows 18 to 30, one every 20 pixels from x = 24.
    void glyphs(std::uint32_t count, float value = 0) {
        // Three glyphs take x = 24 to 32, 44 to 52 and 64 to 72, all inside kWord.
        for (std::uint32_t i = 0; i < count; ++i)
            fill(24 + 20 * i, 18, 32 + 20 * i, 30, value);
    }
};

OcrQuad rect_quad(float x0, float y0, float x1, float y1) {
    return {OcrPoint{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// An empty result means either that the quad has no usable window or that the ink was refused. An
// error from the measurement fails the test instead, so the two are not confused.
std::optional<QuadInk> measure(const Canvas& canvas, const OcrQuad& quad, std::uint64_t graphemes,
                               InkMode mode) {
    const auto homography = quad_homography_from_points(quad);
    const auto window = quad_ink_window(quad, canvas.image.width, canvas.image.height);
    if (!homography || !window) return std::nullopt;
    core::CancelSource token;
    auto measured = measure_quad_ink(*homography, *window, canvas.image, graphemes, mode, token);
    EXPECT_TRUE(measured);
    return measured ? *measured : std::nullopt;
}

const OcrQuad kWord = rect_quad(20, 10, 80, 40);

TEST(InkMeasure, WordShrinksAcrossItsHeightToTheInk) {
    Canvas canvas(200, 60);
    canvas.glyphs(3);
    const auto ink = measure(canvas, kWord, 3, InkMode::Word);
    ASSERT_TRUE(ink);
    // The ink spans v 8/30 .. 20/30: the quad moves in by 0.8 × 8/30 at top and bottom.
    EXPECT_NEAR(ink->quad[0].y, 10 + 0.8 * 8, 1e-3);
    // The gap below the ink is 10 rows, yet the bottom moves by the same 6.4 pixels as the top, to
    // 33.6.
    EXPECT_NEAR(ink->quad[3].y, 40 - 0.8 * 8, 1e-3);
    EXPECT_FLOAT_EQ(ink->quad[0].x, 20);
    EXPECT_EQ(ink->start, 0.0);
    EXPECT_EQ(ink->end, 1.0);
}

TEST(InkMeasure, RefusesUncleanSurroundingsAndNonText) {
    struct Case {
        const char* name;
        void (*draw)(Canvas&);
        std::uint64_t graphemes;
        InkMode mode;
        bool measured;
    };
    // Each drawing goes over the three finished glyphs, so cases that replace a glyph first paint
    // it white. The frame pixel lies in row 9, just above the quad, and differs from white by 2.
    // The halo differs by only 0.5, which word mode refuses and line mode accepts.
    const Case cases[] = {
        {"frame pixel off by more than one", [](Canvas& c) { c.fill(40, 9, 41, 10, 253); }, 3,
         InkMode::Word, false},
        {"faint halo in word mode", [](Canvas& c) { c.fill(33, 20, 34, 28, 254.5f); }, 3,
         InkMode::Word, false},
        {"faint halo in line mode", [](Canvas& c) { c.fill(33, 20, 34, 28, 254.5f); }, 3,
         InkMode::Line, true},
        {"middle grapheme with three ink pixels",
         [](Canvas& c) {
             c.fill(44, 18, 52, 30, 255);
             c.fill(44, 20, 47, 21, 0);
         },
         3, InkMode::Word, false},
        {"text framed by a drawn box",
         [](Canvas& c) {
             c.fill(24, 18, 80, 30, 255);
             for (std::uint32_t x : {28u, 48u, 68u})
                 c.fill(x, 22, x + 2, 26, 0);
             // Four one-pixel strokes close a box around the marks, inside the quad on all sides.
             c.fill(22, 14, 78, 15, 0);
             c.fill(22, 34, 78, 35, 0);
             c.fill(22, 14, 23, 35, 0);
             c.fill(77, 14, 78, 35, 0);
         },
         3, InkMode::Word, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(200, 60);
        canvas.glyphs(3);
        c.draw(canvas);
        EXPECT_EQ(measure(canvas, kWord, c.graphemes, c.mode).has_value(), c.measured);
    }

    Canvas tall(200, 60);
    tall.glyphs(3);
    // The bar runs from row 11 to 39 and so stays one pixel clear of kWord's top and bottom, which
    // is still enough to measure.
    tall.fill(26, 11, 28, 39, 0);
    EXPECT_TRUE(measure(tall, kWord, 3, InkMode::Word));
    // Ink reaching within half a pixel of the top and bottom leaves too little to shrink.
    EXPECT_FALSE(measure(tall, rect_quad(20, 10.5f, 80, 39.5f), 3, InkMode::Word));

    Canvas mixed(200, 60, 128);
    mixed.glyphs(3);
    // Black and white glyphs on a grey ground: ink on both sides of the background's brightness is
    // refused.
    mixed.fill(44, 18, 52, 30, 255);
    EXPECT_FALSE(measure(mixed, kWord, 3, InkMode::Word));
}

TEST(InkMeasure, LineTrimsItsEndsToTheInk) {
    Canvas canvas(300, 60);
    canvas.glyphs(3);
    const auto ink = measure(canvas, rect_quad(4, 10, 200, 40), 1, InkMode::Line);
    ASSERT_TRUE(ink);
    // The quad is 196 pixels wide from x = 4 and the ink runs from 24 to 72, so the trimmed ends
    // must lie just outside those two positions, not cut into the glyphs.
    EXPECT_GT(ink->start, 0.0);
    EXPECT_LT(ink->end, 1.0);
    EXPECT_LT(ink->start * 196 + 4, 24);
    EXPECT_GT(ink->end * 196 + 4, 72);
    EXPECT_GT(ink->quad[0].y, 10);

    // Ink within half a pixel of the line's start keeps the span's start.
    EXPECT_EQ(widen_ink_span(rect_quad(0, 0, 100, 20), 0.001, 0.5, 2).first, 0.0);
    // On a quad 100 pixels wide the start moves out by 10 pixels and the end by 8, so the widening
    // is not symmetric.
    const auto [s, e] = widen_ink_span(rect_quad(0, 0, 100, 20), 0.5, 0.6, 2);
    EXPECT_DOUBLE_EQ(s, 0.4);
    EXPECT_DOUBLE_EQ(e, 0.68);
}

TEST(InkMeasure, WindowsAndQuadGeometry) {
    // The window is the quad rounded outwards plus one pixel: 2.5 becomes 1 and 9.5 becomes 11. A
    // window that would touch the image's border is refused, as the next two quads show. The last
    // one has room in its image and fails on size alone.
    EXPECT_EQ(quad_ink_window(rect_quad(2.5f, 2, 10, 9.5f), 12, 12), (InkWindow{1, 1, 11, 11}));
    EXPECT_FALSE(quad_ink_window(rect_quad(1.5f, 2, 10, 9.5f), 12, 12));
    EXPECT_FALSE(quad_ink_window(rect_quad(2, 2, 11, 9), 12, 12));
    EXPECT_TRUE(quad_ink_window(rect_quad(2, 2, 255, 253), 300, 300));
    EXPECT_FALSE(quad_ink_window(rect_quad(2, 2, 258, 258), 300, 300));

    const OcrQuad quad = rect_quad(10, 20, 110, 40);
    EXPECT_DOUBLE_EQ(quad_min_height(quad), 20);
    EXPECT_DOUBLE_EQ(quad_min_width(quad), 100);
    EXPECT_EQ(quad_section(quad, 0.25, 0.5), rect_quad(35, 20, 60, 40));
    const auto edges = quad_edge_lines(quad);
    // The point (12, 22) is exactly 2 from the left edge at 10 and the top edge at 20, which is
    // enough. At row 21 the top is too close, but it passes when only the left edge is asked
    // about.
    EXPECT_TRUE(cell_clears_edges(edges, kTopEdge | kLeftEdge, 12, 22, 2));
    EXPECT_FALSE(cell_clears_edges(edges, kTopEdge | kLeftEdge, 12, 21, 2));
    EXPECT_TRUE(cell_clears_edges(edges, kLeftEdge, 12, 21, 2));
    const auto cell = pixel_cell_in_quad(*quad_homography_from_points(quad), 60, 30);
    ASSERT_TRUE(cell);
    // The cell spans one whole pixel: u starts at (60 - 10) / 100 and v ends at (31 - 20) / 20.
    EXPECT_DOUBLE_EQ(cell->umin, 0.5);
    EXPECT_DOUBLE_EQ(cell->vmax, 0.55);
}

TEST(InkMeasure, CancelledTokenEndsTheMeasurement) {
    Canvas canvas(200, 60);
    canvas.glyphs(3);
    core::CancelSource token;
    token.cancel_and_drop();
    // Called directly because the measure helper treats an error as a failed test. Cancellation
    // must arrive as an error, not as an empty result that would read as unsuitable ink.
    const auto result = measure_word_ink(*quad_homography_from_points(kWord),
                                         *quad_ink_window(kWord, 200, 60), canvas.image, 3, token);
    ASSERT_FALSE(result);
    EXPECT_TRUE(core::is_cancelled_error(result.error()));
}

} // namespace
} // namespace brivanta::ocr
