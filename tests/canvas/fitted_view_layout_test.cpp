/*
 * Computes the layout of a fitted long image for several window sizes and compares it with figures
 * worked out by hand. The bands at the top and bottom are taken off first, then the scrollbar
 * strip and the navigator, and the image gets what remains. Scrollbar and navigator share one
 * scroll fraction, derived from the origin and the zoom, which keeps both in step with the image.
 * The extent's flag chooses whether this runs down or across.
 */
#include <gtest/gtest.h>

#include "canvas/fitted_view_layout.hpp"

namespace brivanta::canvas {
namespace {

ui::Bounds box(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }

TEST(FittedViewLayout, NarrowWindowsHaveNoNavigator) {
    const auto narrow = fitted_view_layout({.window = {700, 500}, .extent = {100, 3000, false}});
    EXPECT_EQ(narrow.left_margin.size.width, 56);
    EXPECT_EQ(narrow.navigator.size.width, 0);
    const auto wide = fitted_view_layout({.window = {760, 500}, .extent = {100, 3000, false}});
    EXPECT_EQ(wide.left_margin.size.width, 70);
    EXPECT_EQ(wide.navigator.size.width, 116);
    // In a window only 100 high the top band shrinks to 18, while the footer keeps its 28: 100 −
    // 28 = 72.
    const auto low = fitted_view_layout({.window = {700, 100}, .extent = {100, 3000, false}});
    EXPECT_EQ(low.top_band, box(0, 0, 700, 18));
    EXPECT_EQ(low.footer, box(0, 72, 700, 28));
}

TEST(FittedViewLayout, VerticalScrollFollowsTheTransform) {
    // 1000 × 800 window; the image is scrolled 1000 image pixels down at zoom 1.
    const auto l = fitted_view_layout(
        {.window = {1000, 800}, .origin_x = 70, .origin_y = 48 - 1000, .zoom = 1, .extent = {400, 3000, false}});
    // From the right: 1000 − 14 = 986 for the scrollbar and 986 − 116 = 870 for the navigator. The
    // height is 800 − 48 − 28 = 724.
    EXPECT_EQ(l.scrollbar, box(986, 48, 14, 724));
    EXPECT_EQ(l.navigator, box(870, 48, 116, 724));
    EXPECT_EQ(l.image_area, box(70, 48, 800, 724));
    // The range is what does not fit, 3000 − 724 = 2276, so 1000 pixels are a fraction of about
    // 0.439. The thumb is about 174.7 long and starts near 0.439 × 549.3 ≈ 241.3.
    const float range = 3000 - 724, fraction = 1000 / range;
    const float thumb = 724.0f / 3000 * 724;
    EXPECT_FLOAT_EQ(l.scrollbar_track.range, range);
    EXPECT_FLOAT_EQ(l.scrollbar_track.thumb_length, thumb);
    EXPECT_FLOAT_EQ(l.scrollbar_track.thumb_position, fraction * (724 - thumb));
    // Navigator: 116 / 400 points per image pixel; the miniature (870 long) is longer than the
    // track (724), so it shifts by the fraction of the excess.
    const float scale = 116.0f / 400, drawn = 3000 * scale;
    EXPECT_FLOAT_EQ(l.navigator_track.scale, scale);
    EXPECT_FLOAT_EQ(l.navigator_track.shift, (drawn - 724) * fraction);
    EXPECT_FLOAT_EQ(l.navigator_track.thumb_length, scale * 724);
}

TEST(FittedViewLayout, HorizontalAxisUsesTheWidthAndTheBottomStrip) {
    const auto l = fitted_view_layout(
        {.window = {1000, 800}, .origin_x = 70 - 500, .origin_y = 48, .zoom = 2, .extent = {5000, 300, true}});
    // nav = min(116, 724 − 64 − 14) = 116; strip at 772 − 14.
    EXPECT_EQ(l.scrollbar, box(70, 758, 930, 14));
    EXPECT_EQ(l.navigator, box(70, 642, 930, 116));
    EXPECT_EQ(l.image_area, box(70, 48, 930, 594));
    // Positions are in image pixels, so the shift of 500 points at zoom 2 counts as 250 and the
    // 930 points show 465 pixels.
    const float visible = 930.0f / 2, range = 5000 - visible, fraction = 250 / range;
    EXPECT_FLOAT_EQ(l.scrollbar_track.visible, visible);
    EXPECT_FLOAT_EQ(l.scrollbar_track.thumb_position,
                    fraction * (930 - std::max(930.0f / 5000 * visible, 18.0f)));
}

TEST(FittedViewLayout, ShortImagesAndTinyTracks) {
    // Shorter than the viewport: nothing to scroll, full-length thumbs.
    const auto short_image = fitted_view_layout({.window = {1000, 800}, .extent = {400, 500, false}});
    EXPECT_EQ(short_image.scrollbar_track.range, 0);
    EXPECT_EQ(short_image.scrollbar_track.thumb_position, 0);
    // The visible part is limited to the image's own 500 pixels, so the thumb fills the track of
    // 724 and does not exceed it.
    EXPECT_FLOAT_EQ(short_image.scrollbar_track.thumb_length, 724.0f / 500 * 500);
    // A 12-point track holds a 12-point thumb, not 18.
    const auto tiny = fitted_view_layout({.window = {700, 40}, .extent = {100, 100000, false}});
    EXPECT_EQ(tiny.scrollbar.size.height, 12);
    // The lower limit of 18 must itself give way to the track, or the thumb would stick out of it.
    EXPECT_EQ(tiny.scrollbar_track.thumb_length, 12);
    // The navigator's scale stays within 0.000001 … 1.
    EXPECT_EQ(fitted_view_layout({.window = {1000, 800}, .extent = {1, 100, false}}).navigator_track.scale, 1);
    // 116 / 4,000,000,000 is about 0.00000003 and is raised to the lower limit; the one-pixel-wide
    // image above would ask for 116 and is cut to 1.
    EXPECT_FLOAT_EQ(fitted_view_layout({.window = {1000, 800}, .extent = {4'000'000'000u, 100, false}})
                        .navigator_track.scale,
                    0.000001f);
}

}  // namespace
}  // namespace brivanta::canvas
