/*
 * Checks how plan_frame_overlay turns a canvas size and an optional rectangle into paint data:
 * bands to darken around the rectangle, and coloured fills for its frame and handles. The tests
 * either compare the whole band list or ask whether a pixel lies under fills of one colour.
 */
#include "capture/first_surface_paint.hpp"

#include <gtest/gtest.h>

namespace brivanta::capture {
namespace {

using platform::PhysicalRect;

// Joins the runs of one colour in paint order; the borders between runs are lost.
std::vector<PhysicalRect> rects_of(const OverlayPlan& plan, std::uint32_t rgb) {
    std::vector<PhysicalRect> out;
    for (const auto& run : plan.fills) {
        if (run.rgb == rgb) out.insert(out.end(), run.rects.begin(), run.rects.end());
    }
    return out;
}

// Right and bottom edges are exclusive: {40, 90, 180, 130} covers columns 40 to 219, not 220.
bool covers(const std::vector<PhysicalRect>& rects, std::int32_t x, std::int32_t y) {
    return std::any_of(rects.begin(), rects.end(), [&](const PhysicalRect& r) {
        return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    });
}

TEST(FirstSurfacePaint, DarkensAroundTheSelectionAndFramesItOutside) {
    const auto plan = plan_frame_overlay(480, 320, {image::PixelRect{40, 90, 180, 130}, true});
    // List order matters here: above, left, right, below. The right band starts at 40 + 180 = 220
    // and is 480 - 220 = 260 wide.
    const std::vector<PhysicalRect> bands = {{0, 0, 480, 90}, {0, 90, 40, 130}, {220, 90, 260, 130}, {0, 220, 480, 100}};
    EXPECT_EQ(plan.darkened, bands);
    const auto blue = rects_of(plan, kSelectionChromeRgb);
    const auto white = rects_of(plan, kWhiteRgb);
    EXPECT_TRUE(covers(blue, 39, 140));   // the frame lies outside the left edge
    EXPECT_TRUE(covers(blue, 37, 140));
    EXPECT_FALSE(covers(blue, 36, 140));  // 3 pixels wide
    EXPECT_FALSE(covers(blue, 40, 140));  // the edge column itself shows the image
    EXPECT_TRUE(covers(blue, 34, 89));    // ring of the top-left handle
    EXPECT_TRUE(covers(white, 37, 87));   // its white fill
    EXPECT_TRUE(covers(white, 40, 90));   // centred on the corner
    EXPECT_FALSE(covers(blue, 34, 84) || covers(white, 34, 84));
    // Fills come in paint order: the frame, then each handle's ring before its fill.
    ASSERT_GE(plan.fills.size(), 3u);
    EXPECT_EQ(plan.fills.front().rgb, kSelectionChromeRgb);
    EXPECT_EQ(plan.fills.back().rgb, kWhiteRgb);
}

TEST(FirstSurfacePaint, AHoveredWindowGetsNoHandles) {
    const auto plan = plan_frame_overlay(480, 320, {image::PixelRect{40, 90, 180, 130}, false});
    EXPECT_TRUE(rects_of(plan, kWhiteRgb).empty());
    EXPECT_EQ(rects_of(plan, kSelectionChromeRgb).size(), 4u);
}

TEST(FirstSurfacePaint, EdgesSkipBandsAndClipTheFrame) {
    const auto plan = plan_frame_overlay(480, 320, {image::PixelRect{0, 0, 100, 320}, false});
    // The rectangle touches the left, top and bottom edges, so those bands are left out instead of
    // being listed with size 0.
    const std::vector<PhysicalRect> bands = {{100, 0, 380, 320}};
    EXPECT_EQ(plan.darkened, bands);
    for (const auto& r : rects_of(plan, kSelectionChromeRgb)) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, 480);
        EXPECT_LE(r.y + r.height, 320);
    }
}

TEST(FirstSurfacePaint, ARectangleOffTheCanvasCountsAsNone) {
    // 400 + 81 = 481 is one past the width of 480; such a rectangle is dropped whole, not clipped.
    for (const auto& overlay : {FrameOverlay{image::PixelRect{400, 0, 81, 10}, true}, FrameOverlay{std::nullopt, false}}) {
        const auto plan = plan_frame_overlay(480, 320, overlay);
        const std::vector<PhysicalRect> whole = {{0, 0, 480, 320}};
        EXPECT_EQ(plan.darkened, whole);
        EXPECT_TRUE(plan.fills.empty());
    }
}

}  // namespace
}  // namespace brivanta::capture
