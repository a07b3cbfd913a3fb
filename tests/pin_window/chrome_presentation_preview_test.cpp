// What a framed pin puts on screen: device rectangles of its content with the corners cut (the
// same pixels as a finished capture at scale 1), the shadow band, and the colour under a pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "pin_window/chrome/appearance_paint.hpp"
#include "pin_window/chrome/pin_presentation_preview.hpp"
#include "selection_finish/rendering.hpp"
#include "support/pattern_image.hpp"

namespace brivanta::pin_window {
namespace {

using brivanta::testing::asymmetric_pattern;

// Switches on the corner alone and leaves the other style fields at their defaults.
SelectionFinishStyle rounded(float radius) {
    SelectionFinishStyle style;
    style.corner = 1;
    style.corner_radius = radius;
    return style;
}

// A rounded corner plus a half-opaque shadow. At scale 2 the radius of 6 becomes 12 device pixels
// and the blur of 8 becomes 16, the numbers the shadow band test builds on.
SelectionFinishStyle card() {
    SelectionFinishStyle style = rounded(6);
    style.shadow = 1;
    style.shadow_blur = 8;
    style.shadow_opacity = 0.5f;
    style.shadow_color = 0xFF102030;
    return style;
}

// Takes the whole width × height content as the region, at device position (x, y). A refused
// geometry is recorded as a failure and replaced by a default one, so the calling test runs on
// instead of dereferencing an error.
AppearanceGeometry geometry_of(std::uint32_t width, std::uint32_t height, SelectionFinishStyle style, double x,
                               double y, double scale) {
    auto geometry = pin_presentation_preview_geometry({0, 0, width, height}, style, x, y, scale);
    EXPECT_TRUE(geometry) << geometry.error().message().zh;
    return geometry.value_or(AppearanceGeometry{});
}

// Points at the four bytes of one pixel in B, G, R, A order, assuming rows without padding. y is
// widened to size_t before the multiplication so the offset isn't computed in 32 bits. The caller
// keeps x and y in range and the image alive while it uses the pointer.
const std::uint8_t* pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
    return &image.pixels[(std::size_t{y} * image.width + x) * 4];
}

// Unscaled, the presented content is the finished capture's content: the same corner cut, byte
// for byte, wherever the window puts it and whichever part of it is asked for.
TEST(PinPresentationPreview, UnscaledItIsTheFinishedCaptureWithItsCornersCut) {
    const image::BgraImage content = asymmetric_pattern(40, 30);
    SelectionFinishStyle style = rounded(8);
    auto finished = selection_finish::apply_selection_finish(style, content);
    ASSERT_TRUE(finished);
    const auto source = frame_plane_source(content);
    struct Case {
        const char* what;
        double origin_x, origin_y;
        DesktopRect rect;
    };
    // In the third case the content ends at device (45, 37), exactly where the rectangle ends. It
    // therefore shows content columns 25 to 39 and rows 13 to 29, including the cut bottom-right
    // corner.
    const Case cases[] = {
        {"the whole content at the window's corner", 0, 0, {0, 0, 40, 30}},
        {"the whole content further in", 5, 7, {5, 7, 40, 30}},
        {"a part across the bottom-right corner", 5, 7, {30, 20, 15, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto g = geometry_of(40, 30, style, c.origin_x, c.origin_y, 1.0);
        auto region = render_presented_region(g, source, c.rect);
        ASSERT_TRUE(region) << region.error().message().zh;
        ASSERT_EQ(region->width, c.rect.width);
        for (std::uint32_t j = 0; j < c.rect.height; ++j) {
            for (std::uint32_t i = 0; i < c.rect.width; ++i) {
                // Region pixel (i, j) is device pixel (rect.x + i, rect.y + j); taking off the
                // origin gives the content pixel to compare with. In the third case i = 0 gives 30
                // + 0 - 5 = 25.
                const double cx = static_cast<double>(c.rect.x) + i - c.origin_x;
                const double cy = static_cast<double>(c.rect.y) + j - c.origin_y;
                const std::uint8_t* got = pixel(*region, i, j);
                if (cx >= 40 || cy >= 30) {
                    EXPECT_EQ(got[3], 0) << "beyond the content " << i << "," << j;
                    continue;
                }
                const std::uint8_t* want = pixel(*finished, static_cast<std::uint32_t>(cx), static_cast<std::uint32_t>(cy));
                // A fatal assertion, so the first wrong pixel ends the test instead of reporting
                // one failure per pixel.
                ASSERT_TRUE(std::equal(got, got + 4, want)) << i << "," << j;
            }
        }
    }
}

// At scale 2 from (3.5, 5.5) the device pixel (2i + 4, 2j + 6) is centred on source pixel (i, j)
// and shows it exactly; the corner pixel itself is cut away.
TEST(PinPresentationPreview, ScaledEachSourcePixelLandsWhereTheGeometrySaysItDoes) {
    const image::BgraImage content = asymmetric_pattern(20, 12);
    const auto g = geometry_of(20, 12, rounded(4), 3.5, 5.5, 2.0);
    // The scaled content spans 3.5 to 43.5 across and 5.5 to 29.5 down, so 48 × 32 holds it with a
    // margin on each side.
    auto region = render_presented_region(g, frame_plane_source(content), {0, 0, 48, 32});
    ASSERT_TRUE(region) << region.error().message().zh;
    // Three source pixels are left out along each edge, which keeps the comparison clear of the
    // corners cut at radius 4 and of the partly covered edge pixels.
    for (std::uint32_t j = 3; j < 9; ++j) {
        for (std::uint32_t i = 3; i < 17; ++i) {
            // For i = 3 this is device column 10, whose centre 10.5 maps back to (10.5 - 3.5) / 2
            // = 3.5, the middle of source column 3. No neighbouring colour is mixed in there, so
            // the bytes can be compared exactly.
            const std::uint8_t* got = pixel(*region, 2 * i + 4, 2 * j + 6);
            const std::uint8_t* want = pixel(content, i, j);
            ASSERT_TRUE(std::equal(got, got + 4, want)) << i << "," << j;
        }
    }
    // Its centre (3.5, 5.5) is the very corner point of the content.
    EXPECT_EQ(pixel(*region, 3, 5)[3], 0) << "outside the rounded corner";
    EXPECT_EQ(pixel(*region, 2, 20)[3], 0) << "left of the content";
}

TEST(PinPresentationPreview, RefusesARectangleOverATileOrContentOutsideTheSource) {
    const image::BgraImage content = asymmetric_pattern(20, 12);
    const auto source = frame_plane_source(content);
    const auto g = geometry_of(20, 12, rounded(4), 0, 0, 1.0);
    // One rectangle is a single pixel over the 4096 limit, the other has no height; both get the
    // same message.
    for (const DesktopRect rect : {DesktopRect{0, 0, 4097, 1}, DesktopRect{0, 0, 5, 0}}) {
        auto refused = render_presented_region(g, source, rect);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message().zh, "贴图目标内容区域为空、溢出或超过 4096 物理像素");
    }
    // The geometry is one column wider than the 20-column source. Building it succeeds because it
    // never sees the source; the mismatch can show only when rendering.
    const auto larger = geometry_of(21, 12, rounded(4), 0, 0, 1.0);
    auto refused = render_presented_region(larger, source, {0, 0, 5, 5});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "贴图外观内容超出底图");
}

TEST(PinPresentationPreview, TilesCoverTheVisiblePartAndShowIt) {
    const image::BgraImage content = asymmetric_pattern(30, 20);
    const auto source = frame_plane_source(content);
    const auto g = geometry_of(30, 20, rounded(5), 10, 10, 1.5);
    auto tiles = render_preview_tile_images(g, source, {4, 2, 20, 15});
    ASSERT_TRUE(tiles) << tiles.error().message().zh;
    ASSERT_EQ(tiles->size(), 1u);
    const PreviewTile& tile = tiles->front();
    // Source columns 4 to 24 land at 10 + 4 × 1.5 = 16 up to 10 + 24 × 1.5 = 46. Rows 2 to 17 land
    // at 13 up to 35.5, rounded outward to 36, hence 30 × 23.
    EXPECT_EQ(tile.rect, (DesktopRect{16, 13, 30, 23}));
    // Rendering the tile's own rectangle directly must give identical bytes, so cutting the view
    // into tiles can't change what is shown.
    auto direct = render_presented_region(g, source, tile.rect);
    ASSERT_TRUE(direct);
    ASSERT_EQ(tile.image.frame_count(), 1u);
    EXPECT_EQ(tile.image.frame(0)->pixels, direct->pixels);
}

// The strips hold every shadow pixel of the framed rectangle, each as the appearance paints it,
// and leave out the content's inside; a clip keeps only its part.
TEST(PinPresentationPreview, TheShadowBandHoldsEveryShadowPixel) {
    const auto g = geometry_of(40, 24, card(), 16, 16, 2.0);
    // Content of 80 × 48 device pixels with a 16-pixel blur on each side: 80 + 32 = 112 and 48 +
    // 32 = 80.
    const DesktopRect whole{0, 0, 112, 80};
    for (const DesktopRect clip : {whole, DesktopRect{0, 0, 50, 30}}) {
        const auto strips = render_appearance_shadow(g, clip);
        ASSERT_FALSE(strips.empty());
        std::uint64_t covered = 0;
        // A sum of areas, so overlapping strips would count twice. For the whole rectangle the
        // bound is 8960 - 1344 = 7616.
        for (const auto& strip : strips) covered += strip.rect.area();
        // Inside the content less the 12-pixel radius (56 × 24) nothing is drawn.
        EXPECT_LE(covered, whole.area() - 56u * 24u);
        for (std::int32_t y = 0; y < 80; ++y) {
            for (std::int32_t x = 0; x < 112; ++x) {
                // Sampled at the pixel's centre, hence the added 0.5.
                const std::uint32_t want = appearance_effect_colour(g, x + 0.5, y + 0.5, AppearanceEffect::shadow);
                // Both clips start at (0, 0), so a pixel can fall outside one only to the right or
                // below.
                const bool clipped = x >= clip.x + static_cast<std::int32_t>(clip.width) ||
                                     y >= clip.y + static_cast<std::int32_t>(clip.height);
                // Stays empty when no strip covers the pixel, which differs from a strip holding a
                // transparent one. A pixel without shadow may be either, and neither is checked.
                std::optional<std::uint32_t> got;
                for (const auto& strip : strips) {
                    const auto& r = strip.rect;
                    if (x < r.x || y < r.y || x >= r.x + static_cast<std::int32_t>(r.width) ||
                        y >= r.y + static_cast<std::int32_t>(r.height)) {
                        continue;
                    }
                    const std::uint8_t* p = pixel(*strip.image.frame(0), static_cast<std::uint32_t>(x - r.x),
                                                  static_cast<std::uint32_t>(y - r.y));
                    // Puts the B, G, R, A bytes back into the 0xAARRGGBB order that
                    // appearance_effect_colour returns.
                    got = std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
                }
                if (clipped) {
                    EXPECT_FALSE(got) << x << "," << y;
                } else if (want != 0) {
                    ASSERT_TRUE(got) << "missing shadow at " << x << "," << y;
                    ASSERT_EQ(*got, want) << x << "," << y;
                }
            }
        }
    }
    SelectionFinishStyle corners_only = rounded(6);
    EXPECT_TRUE(render_appearance_shadow(geometry_of(40, 24, corners_only, 0, 0, 1.0), whole).empty());
}

TEST(PinPresentationPreview, TheColourUnderAPixelIsWhatThePinPresents) {
    const image::BgraImage content = asymmetric_pattern(40, 30);
    const auto source = frame_plane_source(content);
    const auto g = geometry_of(40, 30, rounded(8), 10, 10, 1.0);
    // Over content pixel (12, 9): its colour over black, in a 15 × 9 neighbourhood.
    auto inside = sample_presented_colour(g, source, 22.7, 19.2);
    // Two levels: the result fails on an error, while the optional within is empty when nothing is
    // presented at that point.
    ASSERT_TRUE(inside && *inside);
    const std::uint8_t* p = pixel(content, 12, 9);
    EXPECT_EQ((*inside)->rgb, std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0]);
    EXPECT_EQ((*inside)->patch.width, 15u);
    EXPECT_EQ((*inside)->patch.height, 9u);
    // The picked pixel sits in the middle of the patch, with 7 columns on either side and 4 rows
    // above and below.
    EXPECT_EQ((*inside)->column, 7u);
    EXPECT_EQ((*inside)->row, 4u);
    // At the content's left edge the neighbourhood is cut there.
    auto edge = sample_presented_colour(g, source, 10.5, 25.5);
    ASSERT_TRUE(edge && *edge);
    // Content column 0 has no neighbours on its left, so its own column plus the 7 on its right
    // remain, and the picked one becomes column 0.
    EXPECT_EQ((*edge)->patch.width, 8u);
    EXPECT_EQ((*edge)->column, 0u);
    // Where the corner is cut away, and beside the content, there is nothing to pick.
    for (const auto& [x, y] : {std::pair{10.5, 10.5}, std::pair{9.5, 20.0}, std::pair{50.5, 20.0}}) {
        auto none = sample_presented_colour(g, source, x, y);
        ASSERT_TRUE(none);
        EXPECT_FALSE(*none) << x << "," << y;
    }
}

}  // namespace
}  // namespace brivanta::pin_window
