#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>

#include "canvas/canvas_units.hpp"
#include "canvas/radius_zone.hpp"
#include "canvas/selection_frame.hpp"
#include "support/offscreen_qt.hpp"
#include "ui/painter.hpp"

namespace brivanta::canvas {
namespace {

TEST(SelectionFrameGeometry, MapsThroughTheImageTransformAndSnapsOutwards) {
    // Off-centre rectangle, fractional scale and origin: each edge comes from its own axis.
    const image::PixelRect rect{10, 4, 30, 7};
    const ImageTransform t{.origin_x = 3.25f, .origin_y = -2.5f, .scale = 1.5f};
    const auto g = selection_frame_geometry(rect, t);
    EXPECT_DOUBLE_EQ(g.left, 1.5 * 10 + 3.25);
    EXPECT_DOUBLE_EQ(g.top, 1.5 * 4 - 2.5);
    EXPECT_DOUBLE_EQ(g.right, 1.5 * 40 + 3.25);
    EXPECT_DOUBLE_EQ(g.bottom, 1.5 * 11 - 2.5);
    EXPECT_EQ(g.snapped_left, 18);
    EXPECT_EQ(g.snapped_top, 3);
    EXPECT_EQ(g.snapped_right, 64);  // ceil(63.25)
    EXPECT_EQ(g.snapped_bottom, 14);
    // Handles run clockwise from the top-left; middles halve the edges.
    EXPECT_EQ(g.handles[0], (ui::Point{18.25f, 3.5f}));
    EXPECT_EQ(g.handles[1], (ui::Point{40.75f, 3.5f}));
    EXPECT_EQ(g.handles[3], (ui::Point{63.25f, 8.75f}));
    EXPECT_EQ(g.handles[6], (ui::Point{18.25f, 14.0f}));
    EXPECT_EQ(g.handles[7], (ui::Point{18.25f, 8.75f}));
}

TEST(SelectionFrameGeometry, SaturatesHugeEdges) {
    const auto g = selection_frame_geometry({0, 0, 10, 10}, {.origin_x = 0, .origin_y = 0, .scale = 1e30f});
    EXPECT_GT(g.snapped_right, std::int64_t{9'000'000'000'000'000'000});
    const auto nan = selection_frame_geometry({0, 0, 10, 10}, {.origin_x = NAN, .origin_y = 0, .scale = 1});
    EXPECT_EQ(nan.snapped_left, 0);
}

// A frame round a large box paints its edges only: every pixel it paints (plain, with handles,
// rounded with dimmed corners, at a fractional scale factor and an image zoom) lies inside one of
// the parts it names for the window's damage, and the middle of the box is in none.
TEST(SelectionFrameCanvas, PaintsOnlyInsideTheNamedParts) {
    brivanta::testing::start_offscreen_qt();
    struct Case {
        const char* what;
        float scale_factor;
        ImageTransform transform;
        SelectionFrameOptions options;
    };
    const Case cases[] = {
        {"plain band", 1, {}, {}},
        {"handles at 1.5", 1.5f, {.origin_x = 7.5f, .origin_y = -3, .scale = 1}, {.handles = true}},
        {"rounded and dimmed, zoomed", 1, {.origin_x = 2, .origin_y = 5, .scale = 1.25f},
         {.handles = true, .corner_radius = 24, .dim_corners = true}},
    };
    const image::PixelRect rect{37, 29, 203, 131};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::Element frame = selection_frame_canvas(rect, c.scale_factor, c.transform, c.options);
        ASSERT_FALSE(frame.paint_parts.empty());
        QImage image(420, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter qp(&image);
            qp.scale(c.scale_factor, c.scale_factor);
            ui::PaintCache cache;
            ui::Painter painter(qp, cache);
            frame.paint({{0, 0}, {420, 300}}, painter);
        }
        const auto named = [&](int x, int y) {
            const ui::Point at{(static_cast<float>(x) + 0.5f) / c.scale_factor, (static_cast<float>(y) + 0.5f) / c.scale_factor};
            for (const auto& part : frame.paint_parts)
                if (part.contains(at)) return true;
            return false;
        };
        int painted = 0, outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0) continue;
                ++painted;
                outside += named(x, y) ? 0 : 1;
            }
        EXPECT_GT(painted, 0);
        EXPECT_EQ(outside, 0);
        // The box's middle (device pixels) is no part.
        const double cx = c.transform.scale * (rect.x + rect.width / 2.0) + c.transform.origin_x;
        const double cy = c.transform.scale * (rect.y + rect.height / 2.0) + c.transform.origin_y;
        EXPECT_FALSE(named(static_cast<int>(cx), static_cast<int>(cy)));
    }
}

TEST(CanvasUnits, RatioAndOriginFollowScaleFactorAndTransform) {
    EXPECT_FLOAT_EQ(image_pixels_per_logical(2, {.scale = 1}), 2);
    EXPECT_FLOAT_EQ(image_pixels_per_logical(2, {.scale = 4}), 0.5f);
    EXPECT_FLOAT_EQ(image_pixels_per_logical(1, {.scale = 0}), 1);
    EXPECT_EQ(image_layer_origin(2, {.origin_x = 30, .origin_y = -8, .scale = 3}), (ui::Point{15, -4}));
}

TEST(RadiusZone, ShowsFromSixtyFourLogicalPixels) {
    const ImageTransform identity;
    EXPECT_FALSE(radius_zone_fits({0, 0, 63, 500}, identity, 1));
    EXPECT_TRUE(radius_zone_fits({0, 0, 64, 64}, identity, 1));
    // At scale factor 2 the side is counted in logical pixels: 127 device pixels are too few.
    EXPECT_FALSE(radius_zone_fits({0, 0, 127, 500}, identity, 2));
    EXPECT_TRUE(radius_zone_fits({0, 0, 64, 500}, {.scale = 2}, 2));
}

TEST(RadiusZone, HandlesSitAlongTheDiagonalInsideEachCorner) {
    const image::PixelRect sel{100, 50, 300, 200};
    struct Case {
        float radius;
        float inset;
    };
    for (const Case c : {Case{0, 14}, Case{40, 40}}) {
        const auto layout = radius_zone_layout(sel, {}, 1, {0, 0}, c.radius);
        EXPECT_EQ(layout.zone, (ui::Bounds{{90, 40}, {320, 220}}));
        EXPECT_EQ(layout.centres[0], (ui::Point{100 + c.inset, 50 + c.inset}));
        EXPECT_EQ(layout.centres[1], (ui::Point{400 - c.inset, 50 + c.inset}));
        EXPECT_EQ(layout.centres[2], (ui::Point{400 - c.inset, 250 - c.inset}));
        EXPECT_EQ(layout.centres[3], (ui::Point{100 + c.inset, 250 - c.inset}));
    }
    // A 64 × 64 selection with radius 60 stops the handles at the centre.
    const auto small = radius_zone_layout({0, 0, 64, 64}, {}, 1, {0, 0}, 60);
    EXPECT_EQ(small.inset_device, 32);
    EXPECT_EQ(small.centres[2], (ui::Point{32, 32}));
}

TEST(RadiusZone, PlacesThroughTransformScaleFactorAndLayerOrigin) {
    // Device = image × 2 + (40, 10); scale factor 2; the layer sits at (20, 5) logical.
    const ImageTransform t{.origin_x = 40, .origin_y = 10, .scale = 2};
    const auto layout = radius_zone_layout({10, 30, 100, 60}, t, 2, {20, 5}, 0);
    // Device corner (60, 70) → logical (30, 35) → relative (10, 30); inset 28 device = 14 logical.
    EXPECT_EQ(layout.zone, (ui::Bounds{{0, 20}, {120, 80}}));
    EXPECT_EQ(layout.centres[0], (ui::Point{24, 44}));
    EXPECT_EQ(layout.centres[2], (ui::Point{10 + 100 - 14, 30 + 60 - 14}));
}

}  // namespace
}  // namespace brivanta::canvas
