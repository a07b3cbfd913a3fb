/*
 * Checks the painting of text quads and of the two-colour outline by rendering onto a small white
 * image and reading single pixels back. painted() sets up the image, painter and cache, runs the
 * test's callback on the painter and returns the image. The fixture starts offscreen Qt once for
 * the suite, before a test paints.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "canvas/text_result/text_layer_paint.hpp"
#include "support/offscreen_qt.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {
namespace {

class TextLayerPaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { brivanta::testing::start_offscreen_qt(); }
};

constexpr QRgb kBackground = 0xFFFFFFFF;
constexpr ui::Rgba kLine{0x20, 0x80, 0xF0, 255};

template <class Paint>
QImage painted(Paint&& paint) {
    // The image keeps Qt's default device pixel ratio of 1, so painter coordinates equal image
    // pixels and the scale factor matters only as an argument of the call under test.
    QImage image(120, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(kBackground);
    QPainter qp(&image);
    ui::PaintCache cache;
    ui::Painter painter(qp, cache);
    paint(painter);
    return image;
}

QRgb rgb(ui::Rgba c) { return qRgb(c.r, c.g, c.b); }

TEST_F(TextLayerPaintTest, QuadsLandWhereTheTransformAndScaleFactorPutThem) {
    const std::vector<QuadLine> lines{{{Quad{core::PointF{10, 10}, {30, 10}, {30, 20}, {10, 20}}}, kLine}};
    struct Case {
        const char* what;
        QTransform transform;
        std::vector<std::pair<int, int>> filled, clear;
    };
    // Scale factor 2. Scaled 1.5 and moved (10, 4): device (25, 19) … (55, 34), logical (12.5, 9.5)
    // … (27.5, 17). Turned a quarter (x' = 100 − y, y' = x): device (80, 10) … (90, 30), logical
    // (40, 5) … (45, 15).
    const Case cases[] = {
        {"scaled and moved", QTransform(1.5, 0, 0, 1.5, 10, 4), {{20, 13}, {14, 10}, {26, 16}}, {{11, 13}, {20, 18}, {29, 13}, {42, 10}}},
        {"turned", QTransform(0, 1, -1, 0, 100, 0), {{42, 10}, {41, 6}, {44, 14}}, {{20, 13}, {42, 16}, {46, 10}}},
    };
    // The two cases cross-check each other: (20, 13) is filled when scaled and clear when turned,
    // (42, 10) the reverse, so a transform that was ignored would fail.
    for (const Case& c : cases) {
        const QImage image = painted([&](ui::Painter& p) { paint_text_quads(lines, c.transform, 2, p); });
        for (const auto& [x, y] : c.filled) EXPECT_EQ(image.pixel(x, y), rgb(kLine)) << c.what << " " << x << "," << y;
        for (const auto& [x, y] : c.clear) EXPECT_EQ(image.pixel(x, y), kBackground) << c.what << " " << x << "," << y;
    }
}

TEST_F(TextLayerPaintTest, DoubleOutlineIsFourPixelsOfTheFirstColourUnderTwoOfTheSecond) {
    const ui::Rgba outer{0xFF, 0x60, 0x00, 255}, inner{0x00, 0x30, 0xC0, 255};
    const QImage image = painted([&](ui::Painter& p) {
        paint_double_outline({10, 10, 40, 20}, QTransform(), 1, outer, inner, p);
    });
    // The top edge lies at y 10: rows 8 and 11 are in the outer stroke only, rows 9 and 10 under
    // the inner one; row 7 and the inside stay clear.
    EXPECT_EQ(image.pixel(30, 7), kBackground);
    EXPECT_EQ(image.pixel(30, 8), rgb(outer));
    EXPECT_EQ(image.pixel(30, 9), rgb(inner));
    EXPECT_EQ(image.pixel(30, 10), rgb(inner));
    EXPECT_EQ(image.pixel(30, 11), rgb(outer));
    EXPECT_EQ(image.pixel(30, 15), kBackground);
    // The right edge at x 50.
    EXPECT_EQ(image.pixel(51, 20), rgb(outer));
    // A 4-pixel stroke centred on x 50 covers columns 48 to 51 and the 2-pixel one columns 49 and
    // 50, so 51 shows the outer colour and 50 the inner. Row 20 is mid-height, away from the
    // corners.
    EXPECT_EQ(image.pixel(50, 20), rgb(inner));
}

}  // namespace
}  // namespace brivanta::canvas
