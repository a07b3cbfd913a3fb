/*
 * Checks the arithmetic that decides where a pin's pixels go, then the formulas that colour its
 * frame. The first group covers export size, clamped geometry, the visible source part, tiles and
 * client fitting; the second covers edge coverage, shadow, border and polygons. Most cases build
 * an AppearanceGeometry from a style and pass it on to the function under test, so the geometry's
 * clamping also shapes what the paint functions receive. Nothing is rendered to an image; expected
 * values are worked out by hand and compared as numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pin_window/chrome/appearance_paint.hpp"
#include "pin_window/chrome/pin_presentation.hpp"

namespace brivanta::pin_window {
namespace {

// Starts with corner, shadow and border switched off, so a test gets just the effects it turns on
// itself.
SelectionFinishStyle plain_style() {
    SelectionFinishStyle style;
    style.corner = style.shadow = style.border = 0;
    return style;
}

const DesktopRect kDesktop{0, 0, 1920, 1080};

TEST(PinPresentation, ZoomedProjection) {
    // A null refusal marks a case that must succeed; otherwise it is the exact message expected,
    // and the output sizes are unused.
    struct Case {
        const char* name;
        PixelRect region;
        float zoom;
        std::uint32_t out_width, out_height;
        const char* refusal;
    };
    // 3 × 2.5 = 7.5 goes to the even 8. 20000 × 2000 is 40 million pixels, refused although each
    // side is below 65535, while 65535 × 1 sits exactly on the side limit and passes.
    const Case cases[] = {
        {"zoom below 1 projects at 1", {5, 6, 100, 50}, 0.5f, 100, 50, nullptr},
        {"rint rounds half to even", {0, 0, 3, 3}, 2.5f, 8, 8, nullptr},
        {"a long thin line fits", {0, 0, 65535, 1}, 1.0f, 65535, 1, nullptr},
        {"too many pixels", {0, 0, 20000, 2000}, 1.0f, 0, 0, "放大导出超过 3200 万像素 / 65535 单边限制，请降低贴图缩放比例"},
        {"empty region", {0, 0, 0, 5}, 1.0f, 0, 0, "导出范围或缩放比例无效"},
        {"zoom not finite", {0, 0, 5, 5}, std::numeric_limits<float>::infinity(), 0, 0, "导出范围或缩放比例无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto projection = zoomed_output_projection(c.region, c.zoom);
        if (c.refusal) {
            ASSERT_FALSE(projection);
            EXPECT_EQ(projection.error().message().zh, c.refusal);
            continue;
        }
        ASSERT_TRUE(projection);
        EXPECT_EQ(projection->source, c.region);
        EXPECT_EQ(projection->output_width, c.out_width);
        EXPECT_EQ(projection->output_height, c.out_height);
        // The scale follows from the rounded output, not from the requested zoom: for 3 pixels at
        // 2.5 it is 8 / 3, so the source fills the output exactly.
        EXPECT_FLOAT_EQ(projection->scale_x, static_cast<float>(c.out_width) / static_cast<float>(c.region.width));
    }
}

TEST(PinPresentation, GeometryClampsTheStyle) {
    SelectionFinishStyle style = plain_style();
    style.border = 1;
    style.border_thickness = 0.3f;
    style.corner = 1;
    style.corner_radius = 0;
    const auto large = pin_presentation_preview_geometry({0, 0, 100, 60}, style, 10.5, 20.25, 2.0);
    ASSERT_TRUE(large);
    // A thickness of 0.3 is raised to 1.
    EXPECT_FLOAT_EQ(large->style.border_thickness, 1.0f);
    // A radius of 0 with the corner switched on yields 12. It is counted in source pixels, so the
    // scale of 2 doesn't enter.
    EXPECT_DOUBLE_EQ(large->radius, 12.0);
    // The content spans 10.5 to 210.5 and 20.25 to 140.25. Rounding outward to 10..211 and 20..141
    // gives 201 × 121, so partly covered edge pixels are included.
    EXPECT_EQ(large->device_content, (DesktopRect{10, 20, 201, 121}));
    const auto small = pin_presentation_preview_geometry({0, 0, 100, 20}, style, 0, 0, 1.0);
    ASSERT_TRUE(small);
    EXPECT_DOUBLE_EQ(small->radius, 10.0) << "at most half the shorter side";
    // An empty region and a scale of 0 are refused rather than clamped.
    EXPECT_FALSE(pin_presentation_preview_geometry({0, 0, 0, 20}, style, 0, 0, 1.0));
    EXPECT_EQ(pin_presentation_preview_geometry({0, 0, 10, 20}, style, 0, 0, 0.0).error().message().zh,
              "贴图外观预览几何无效");
}

TEST(PinPresentation, VisiblePartAndTiles) {
    // A 1000 px wide content at scale 1, its client placed so that only its last 10 columns are
    // on the desktop (the client starts 990 px left of it).
    const auto shown = visible_preview_source_rect({0, 0, 1000, 500}, 0, 0, 1.0, {-990, 100, 1000, 500}, kDesktop);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->x, 988u);
    EXPECT_EQ(shown->width, 12u);
    EXPECT_EQ(shown->height, 500u);
    // Wholly off the desktop: still one column.
    const auto none = visible_preview_source_rect({0, 0, 1000, 500}, 0, 0, 1.0, {-5000, 100, 1000, 500}, kDesktop);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->x, 998u);
    EXPECT_EQ(none->width, 2u);
    // At scale 2 with the content 10 px into the client: client 0..300 shows source 0 to ceil(290 / 2) + 2.
    const auto scaled = visible_preview_source_rect({0, 0, 1000, 500}, 10, 0, 2.0, {1620, 0, 1000, 1000}, kDesktop);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(*scaled, (PixelRect{0, 0, 147, 500}));

    const auto geometry = pin_presentation_preview_geometry({0, 0, 6000, 5000}, plain_style(), 0, 0, 1.0);
    ASSERT_TRUE(geometry);
    // 30 million pixels stay below the limit of 48 million. Tiles go row by row from the top left,
    // and the last of each row and column takes the rest: 6000 - 4096 = 1904 and 5000 - 4096 =
    // 904.
    const auto tiles = plan_preview_target_tiles(*geometry, {0, 0, 6000, 5000});
    ASSERT_TRUE(tiles);
    EXPECT_EQ(*tiles, (std::vector<DesktopRect>{{0, 0, 4096, 4096}, {4096, 0, 1904, 4096}, {0, 4096, 4096, 904},
                                                {4096, 4096, 1904, 904}}));
    const auto big = pin_presentation_preview_geometry({0, 0, 8000, 8000}, plain_style(), 0, 0, 1.0);
    // 8000 × 8000 is 64 million pixels, over the limit for the tiles together.
    EXPECT_EQ(plan_preview_target_tiles(*big, {0, 0, 8000, 8000}).error().message().zh,
              "贴图可见目标底图超过 4800 万预览像素，请减小窗口或缩放");
    // 7990 + 20 passes the content's right end at 8000; the range is refused, not cut.
    EXPECT_EQ(plan_preview_target_tiles(*big, {7990, 0, 20, 10}).error().message().zh, "贴图可见原图范围无效");
}

TEST(PinPresentation, ClientSizeChecksAndShrinking) {
    // 16384 itself is still allowed; the loop below starts one pixel past it.
    EXPECT_TRUE(layout_pin_presentation(100, 100, std::nullopt, {0, 0, 16384, 16384}, kDesktop, false));
    for (const DesktopRect client : {DesktopRect{0, 0, 16385, 1}, DesktopRect{0, 0, 0, 10}}) {
        const auto refused = layout_pin_presentation(100, 100, std::nullopt, client, kDesktop, false);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().zh, "贴图客户区为空或超过 16384 物理像素");
    }
    // Halved to 10000 × 5000, then bisected up to the largest size of the same aspect.
    const auto fitted = fit_pin_client_to_presentation(4000, 2000, std::nullopt, {50, 60, 20000, 10000}, kDesktop, false);
    ASSERT_TRUE(fitted);
    EXPECT_EQ(*fitted, (DesktopRect{50, 60, 16384, 8192}));
    // A client within the limit comes back untouched, even though it is twice the capture's size.
    const auto unchanged = fit_pin_client_to_presentation(400, 200, std::nullopt, {50, 60, 800, 400}, kDesktop, false);
    EXPECT_EQ(*unchanged, (DesktopRect{50, 60, 800, 400}));

    // Exact-capture sizing with a frame never enlarges; general sizing does.
    SelectionFinishStyle shadow = plain_style();
    shadow.shadow = 1;
    shadow.shadow_blur = 10;
    // With the blur on both sides the frame is 120 × 70, and 480 / 120 = 280 / 70 = 4 would fit.
    // Exact sizing holds the scale at 1, centres the frame and puts the content 10 further in, at
    // 190.
    const ClientFit exact = fit_finish_frame_in_client(100, 50, shadow, 480, 280, true);
    EXPECT_DOUBLE_EQ(exact.scale, 1.0);
    EXPECT_DOUBLE_EQ(exact.position_x, (480 - 120) / 2.0 + 10);
    const ClientFit general = fit_finish_frame_in_client(100, 50, shadow, 480, 280, false);
    EXPECT_DOUBLE_EQ(general.scale, 4.0);
    // At scale 4 the frame fills the client's height, so the content starts just after the scaled
    // blur, at 40.
    EXPECT_DOUBLE_EQ(general.position_y, 0 + 10 * 4.0);
}

// Different scales per axis make any mix-up of x and y change the result. They are set after the
// geometry was built at scale 1, so its other derived fields, such as device_content, still belong
// to scale 1.
AppearanceGeometry asymmetric_geometry(SelectionFinishStyle style) {
    // 10 × 8 source pixels at device (10.5, 20.25), 2 device pixels per source column, 3 per row.
    auto geometry = pin_presentation_preview_geometry({0, 0, 10, 8}, style, 10.5, 20.25, 1.0);
    AppearanceGeometry g = *geometry;
    g.scale_x = 2;
    g.scale_y = 3;
    return g;
}

TEST(AppearancePaint, CoverageUsesEachAxisOwnScale) {
    const AppearanceGeometry g = asymmetric_geometry(plain_style());
    // Right edge at device x 30.5, bottom edge at device y 44.25.
    EXPECT_EQ(rounded_rect_coverage(g, 20.0, 30.0), 1.0);
    // Arguments are pixel centres. At 30.0 the pixel spans 29.5 to 30.5 and just touches the edge,
    // at 30.5 half of it is inside, at 31.0 none. Downwards, 43.5 to 44.5 against the edge at
    // 44.25 leaves 0.75.
    EXPECT_EQ(rounded_rect_coverage(g, 30.0, 30.0), 1.0);
    EXPECT_EQ(rounded_rect_coverage(g, 30.5, 30.0), 0.5);
    EXPECT_EQ(rounded_rect_coverage(g, 31.0, 30.0), 0.0);
    EXPECT_EQ(rounded_rect_coverage(g, 20.0, 44.0), 0.75);
    // A rounded corner's edge gets a multiple of 1/64.
    SelectionFinishStyle round = plain_style();
    round.corner = 1;
    round.corner_radius = 3;
    const AppearanceGeometry rounded = asymmetric_geometry(round);
    // On the arc: content (0.88, 0.88), 3 from the corner centre (3, 3).
    const double corner = rounded_rect_coverage(rounded, 12.26, 22.89);
    EXPECT_GT(corner, 0.0);
    EXPECT_LT(corner, 1.0);
    EXPECT_EQ(corner * 64, std::round(corner * 64));
}

TEST(AppearancePaint, ShadowAndBorderColours) {
    SelectionFinishStyle style = plain_style();
    style.shadow = 1;
    style.shadow_blur = 10;
    style.shadow_opacity = 1;
    style.shadow_color = 0xFF102030;
    auto geometry = pin_presentation_preview_geometry({0, 0, 40, 30}, style, 20, 20, 1.0);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(appearance_effect_colour(*geometry, 30.5, 30.5, AppearanceEffect::shadow), 0u) << "inside the content";
    // The right edge is at 60, so this point is 10.5 away, just beyond the blur of 10.
    EXPECT_EQ(appearance_effect_colour(*geometry, 20.0 + 40 + 10.5, 30.5, AppearanceEffect::shadow), 0u) << "past the blur";
    const std::uint32_t near = appearance_effect_colour(*geometry, 20.0 + 40 + 0.5, 30.5, AppearanceEffect::shadow);
    // The colour bits come back as set; the fading is carried by alpha alone.
    EXPECT_EQ(near & 0xFFFFFFu, 0x102030u);
    EXPECT_GT(near >> 24, 200u);

    // An inside border of 8 on content 10 high covers all of it.
    SelectionFinishStyle thick = plain_style();
    thick.border = 1;
    thick.border_inside = 1;
    // 8 from the top and 8 from the bottom overlap within the 10 rows, so no hole is left and even
    // the middle row shows the border colour.
    thick.border_thickness = 8;
    thick.border_color = 0xFF00FF00;
    auto short_content = pin_presentation_preview_geometry({0, 0, 40, 10}, thick, 0, 0, 1.0);
    ASSERT_TRUE(short_content);
    EXPECT_EQ(appearance_effect_colour(*short_content, 20.5, 5.5, AppearanceEffect::border), 0xFF00FF00u);
}

TEST(AppearancePaint, PolygonsAndThinBorders) {
    // Without a radius each corner is a single point.
    EXPECT_EQ(rounded_rect_polygon(0, 0, 200, 200, 0, 0).size(), 4u);
    // Segments per corner grow more slowly than the radius: doubling it from 30 to 60 goes from 31
    // to 44. Each corner adds one point more than its segments, so radius 12 gives 4 × 21 = 84
    // points.
    const struct {
        double radius;
        std::size_t segments;
    } corners[] = {{1, 6}, {12, 20}, {30, 31}, {60, 44}};
    for (const auto& c : corners) {
        EXPECT_EQ(rounded_rect_polygon(0, 0, 200, 200, c.radius, c.radius).size(), 4 * (c.segments + 1)) << c.radius;
    }
    const std::vector<core::PointF> square = rounded_rect_polygon(10, 20, 30, 40, 5, 5);
    // The right edge is at 10 + 30 = 40, and the arc begins 5 before it.
    EXPECT_FLOAT_EQ(square.front().x, 35.0f) << "starts at the top of the top-right corner";
    EXPECT_FLOAT_EQ(square.front().y, 20.0f);

    // Thickness 1 at scale 0.4: drawn one pixel wide with 40 % of the alpha.
    SelectionFinishStyle thin = plain_style();
    thin.border = 1;
    thin.border_thickness = 1;
    thin.border_color = 0xC8336699;
    auto geometry = pin_presentation_preview_geometry({0, 0, 100, 100}, thin, 10, 10, 0.4);
    ASSERT_TRUE(geometry);
    const auto paint = appearance_border_paint(*geometry);
    ASSERT_TRUE(paint);
    // The outer ring and the hole that leaves the border between them.
    ASSERT_EQ(paint->polygons.size(), 2u);
    // The style colour has alpha first, 0xC8 = 200, while the paint's rgba has it last, 0x50 = 80.
    EXPECT_EQ(paint->rgba, 0x33669950u);  // 200 × 0.4 = 80
    // Square corners: the outer ring's top-left corner and the hole's, last after the reversal.
    EXPECT_NEAR(paint->polygons[1].back().x - paint->polygons[0][0].x, 1.0, 1e-4) << "one device pixel wide";
    EXPECT_NEAR(paint->polygons[1].back().y - paint->polygons[0][0].y, 1.0, 1e-4);
    // The border lies outside the content, 0.4 wide. Widening it to 1 adds 0.6, split evenly, so
    // the outer edge moves out by a further 0.3 to 9.3.
    EXPECT_NEAR(paint->polygons[0][0].x, 10 - 0.4 - 0.3, 1e-4);
    thin.border = 0;
    EXPECT_FALSE(appearance_border_paint(*pin_presentation_preview_geometry({0, 0, 100, 100}, thin, 10, 10, 0.4)));
}

}  // namespace
}  // namespace brivanta::pin_window
