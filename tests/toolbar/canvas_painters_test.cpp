/*
 * Paints shadows, selection frames and shape lists into a small offscreen image and compares
 * single pixels with the expected colours. The paint helper supplies a white canvas, runs the
 * given callback and hands back the finished image, so an untouched pixel reads as 0xFFFFFF. Pure
 * calculations such as layer counts, insets and radii are checked directly, without an image.
 * Sample points sit just inside or outside an expected edge, which makes a small shift in geometry
 * visible.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <functional>

#include "support/offscreen_qt.hpp"
#include "toolbar/canvas_painters.hpp"
#include "toolbar/selection_frame.hpp"

namespace brivanta::toolbar {
namespace {

// Paints on a white 200 × 120 image and returns it.
QImage paint(const std::function<void(ui::Painter&)>& draw) {
    // Qt has to be started before the image and the painter are used.
    testing::start_offscreen_qt();
    QImage image(200, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block destroys the painters before the image is returned, so drawing has ended
        // by the time pixels are read.
        QPainter qp(&image);
        ui::PaintCache cache;
        ui::Painter painter(qp, cache);
        draw(painter);
    }
    return image;
}

// Drops the alpha byte, so results compare directly with 24-bit colours.
QRgb at(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST(SoftShadow, LayersAndInset) {
    // The count is size times scale, held between 16 and 192: 2 is raised to 16, 300 is cut to
    // 192, and 20 * 1.5 gives 30.
    EXPECT_EQ(soft_shadow_layer_count(2, 1), 16);
    EXPECT_EQ(soft_shadow_layer_count(300, 1), 192);
    EXPECT_EQ(soft_shadow_layer_count(20, 1.5), 30);
    // The composite of the rings at the innermost one matches the fall-off target there.
    const int layers = 40;
    const double base = 0.6;
    const auto alphas = soft_shadow_layer_alphas(layers, base);
    ASSERT_EQ(alphas.size(), 40u);
    double covered = 0;
    // Each ring covers its share of what the earlier ones left open, as in ordinary alpha
    // blending. At the innermost ring all 40 layers overlap.
    for (const auto a : alphas) covered += (1 - covered) * a / 255.0;
    // The middle of the innermost of 40 layers, 0.5 / 40 = 0.0125. The target there is about
    // 0.592, and the result may differ by one step of an 8-bit alpha.
    const double i = 0.5 / layers;
    EXPECT_NEAR(covered, (2 * i + 1) * std::pow(1 - i, 3) * base, 1.0 / 255);
    EXPECT_LT(alphas.front(), alphas.back());

    SoftShadow record;
    record.border_on = true;
    // A thin outside border still takes a whole pixel, so 0.3 gives an inset of 1. A border drawn
    // inside, or one whose colour has alpha 0, gives none.
    record.border_width = 0.3f;
    record.border_colour = 0xFF000000;
    EXPECT_EQ(soft_shadow_inset(record), 1);
    record.border_inside = true;
    EXPECT_EQ(soft_shadow_inset(record), 0);
    record.border_inside = false;
    record.border_colour = 0x00FFFFFF;
    EXPECT_EQ(soft_shadow_inset(record), 0);

    // Alpha 0 or no opacity paints nothing.
    record = {};
    // The rectangle covers 60 to 100 on both axes and the shadow size is 10, so x 55 lies within
    // reach and would be tinted if the colour's alpha were ignored.
    record.width = record.height = 40;
    record.x = record.y = 60;
    record.shadow_on = true;
    record.shadow_size = 10;
    record.shadow_colour = 0x00000000;
    record.shadow_opacity = 1;
    const auto blank = paint([&](ui::Painter& p) { paint_soft_shadow(record, 0, 0, 1, p); });
    EXPECT_EQ(at(blank, 55, 80), 0xFFFFFFu);
    record.shadow_colour = 0xFF000000;
    const auto shaded = paint([&](ui::Painter& p) { paint_soft_shadow(record, 0, 0, 1, p); });
    EXPECT_NE(at(shaded, 57, 80), 0xFFFFFFu);  // just outside the rectangle
    EXPECT_EQ(at(shaded, 80, 80), 0xFFFFFFu);  // inside: the rings leave it alone
    EXPECT_EQ(at(shaded, 45, 80), 0xFFFFFFu);  // beyond the reach
}

TEST(SelectionFrame, SquareOutlineAndHandles) {
    SelectionFrame frame;
    frame.scale = 2;
    frame.left = 40, frame.top = 40, frame.right = 300, frame.bottom = 200;  // physical
    frame.outline = true;
    frame.resize_handles = true;
    frame.handle_centres[0] = {40, 40};
    // Handle centres are physical like the edges, so at scale 2 this one lands on (150, 60) in the
    // image.
    frame.handle_centres[1] = {300, 120};
    const auto image = paint([&](ui::Painter& p) { paint_selection_frame(frame, p); });
    // Bars of 1.5 window pixels just outside the edges (x 20 left, y 20 top).
    EXPECT_EQ(at(image, 19, 60), kSelectionFrameColour);
    EXPECT_EQ(at(image, 21, 60), 0xFFFFFFu);
    EXPECT_EQ(at(image, 100, 19), kSelectionFrameColour);
    // A handle: white centre, ring in the frame colour 2.5 window pixels out.
    EXPECT_EQ(at(image, 150, 60), 0xFFFFFFu);
    // The middle of this pixel is about 2.55 from the handle's centre, which places it on the
    // ring.
    EXPECT_EQ(at(image, 149, 57), kSelectionFrameColour);
    // Outline off: only the handles.
    frame.outline = false;
    const auto handles = paint([&](ui::Painter& p) { paint_selection_frame(frame, p); });
    EXPECT_EQ(at(handles, 19, 60), 0xFFFFFFu);
}

TEST(SelectionFrame, RoundedCornersDimTheirWedges) {
    SelectionFrame frame;
    frame.area_x = 10, frame.area_y = 5;
    frame.area_width = 80, frame.area_height = 40;
    frame.view_zoom = 2;
    frame.view_offset_x = 4, frame.view_offset_y = 6;  // canvas rect 24..184 × 16..96
    frame.corner_radius = 500;
    // The canvas rectangle is 160 by 80 after zoom, so the requested 500 is cut to 40. The radius
    // is in area units and scales with the zoom, which turns 10 into 20 below.
    EXPECT_FLOAT_EQ(selection_frame_radius(frame), 40);  // half the shorter side: a stadium
    frame.corner_radius = 10;
    EXPECT_FLOAT_EQ(selection_frame_radius(frame), 20);
    frame.dim_corners = true;
    const auto image = paint([&](ui::Painter& p) { paint_selection_frame(frame, p); });
    // The corner's arc is centred on (44, 36) with radius 20, and this pixel is about 26 away, so
    // it lies outside the curve.
    const QRgb dimmed = at(image, 25, 17);  // inside the top-left wedge
    EXPECT_LT(qRed(dimmed), 0xC0);
    EXPECT_EQ(at(image, 104, 56), 0xFFFFFFu);  // the middle stays
    EXPECT_EQ(at(image, 182, 94), dimmed);     // bottom-right wedge, same patch colour
    // The bottom-left arc begins at y 76, so at y 74 the left side is still straight and nothing
    // is dimmed.
    EXPECT_EQ(at(image, 30, 94 - 20), 0xFFFFFFu);
}

TEST(CanvasPainters, ShapesAndCurves) {
    // The group's clip spans x 50 to 60, while the quad inside it spans 40 to 80. That is why x 55
    // turns green and x 45 stays white.
    const std::vector<Shape> shapes{ShapeQuad{{{10, 10}, {20, 20}}, ui::rgb(0xFF0000), 0},
                                    ShapeGroup{{{50, 0}, {10, 120}}, {ShapeQuad{{{40, 10}, {40, 20}}, ui::rgb(0x00FF00), 0}}},
                                    ShapePolyline{{{100, 50}, {180, 50}}, ui::rgb(0x0000FF), 4}};
    const auto image = paint([&](ui::Painter& p) { paint_shape_list(p, shapes); });
    EXPECT_EQ(at(image, 15, 15), 0xFF0000u);
    EXPECT_EQ(at(image, 55, 15), 0x00FF00u);
    EXPECT_EQ(at(image, 45, 15), 0xFFFFFFu);  // clipped away
    EXPECT_EQ(at(image, 140, 50), 0x0000FFu);
    const auto curves = paint([&](ui::Painter& p) {
        // The four control points share y 100, which makes the curve a straight line through (80,
        // 100). The sample hits its core colour and not the halo.
        paint_haloed_curves(p, {{{{20, 100}, {60, 100}, {100, 100}, {140, 100}}}}, 0x6C9FFC);
    });
    EXPECT_EQ(at(curves, 80, 100), 0x6C9FFCu);
    const auto none = paint([&](ui::Painter& p) { paint_haloed_curves(p, {}, 0x6C9FFC); });
    EXPECT_EQ(at(none, 80, 100), 0xFFFFFFu);
}

}  // namespace
}  // namespace brivanta::toolbar
