#include "ui/painter.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace brivanta::ui {
namespace {

// Every pixel differs from its neighbours, so a wrong blend or a shifted edge shows.
QImage ground(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) image.setPixel(x, y, qRgb((x * 9 + y) & 0xFF, (y * 13) & 0xFF, ((x ^ y) * 5) & 0xFF));
    return image;
}

QRectF rect(const Bounds& b) { return {b.origin.x, b.origin.y, b.size.width, b.size.height}; }

// A square-cornered quad on whole device pixels shows exactly what Qt's path fill of the box and
// of its border ring shows, for borders of four different widths, a border that fills the box,
// translucent colours and a device scale at which half logical pixels are whole device pixels;
// boxes between pixels keep the path fill.
TEST(Painter, SquareQuadsOnWholePixelsMatchThePathFill) {
    struct Case {
        Bounds box;
        Edges border;
        qreal scale;
    };
    const Case cases[] = {
        {{{3, 5}, {21, 14}}, {1, 2, 3, 4}, 1},
        {{{7, 2}, {9, 6}}, {4, 5, 4, 5}, 1},
        {{{2.5f, 4.5f}, {11.5f, 8}}, {0.5f, 1, 1.5f, 2}, 2},
        {{{1.3f, 2.7f}, {15.2f, 9.9f}}, {1, 1, 2, 1}, 1},
        {{{4, 4}, {18, 12}}, {}, 1},
    };
    const Rgba fill{200, 40, 90, 150}, border_colour{20, 180, 60, 200};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box.origin.x);
        QImage got = ground(64), want = ground(64);
        {
            QPainter qp(&got);
            qp.setRenderHint(QPainter::Antialiasing);
            qp.scale(c.scale, c.scale);
            PaintCache cache;
            Painter(qp, cache).paint_quad(c.box, fill, {}, c.border, border_colour);
        }
        {
            QPainter qp(&want);
            qp.setRenderHint(QPainter::Antialiasing);
            qp.scale(c.scale, c.scale);
            QPainterPath outer;
            outer.addRect(rect(c.box));
            qp.fillPath(outer, QColor(fill.r, fill.g, fill.b, fill.a));
            const Bounds inner{{c.box.left() + c.border.left, c.box.top() + c.border.top},
                               {std::max(0.0f, c.box.size.width - c.border.horizontal()),
                                std::max(0.0f, c.box.size.height - c.border.vertical())}};
            QPainterPath hole;
            hole.addRect(rect(inner));
            if (c.border.top > 0 || c.border.left > 0)
                qp.fillPath(outer.subtracted(hole), QColor(border_colour.r, border_colour.g, border_colour.b, border_colour.a));
        }
        int differing = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) differing += got.pixel(x, y) != want.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
        EXPECT_NE(got, ground(64));
    }
}

}  // namespace
}  // namespace brivanta::ui
