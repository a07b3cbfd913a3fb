#include <gtest/gtest.h>

#include "capture_window/capture_paint.hpp"

namespace brivanta::capture_window {
namespace {

using image::PixelRect;

TEST(CapturePaint, DimmingCoversEverythingButTheArea) {
    const PixelRect canvas{0, 0, 100, 50};
    const std::vector<PixelRect> whole = {canvas};
    EXPECT_EQ(dim_bands(canvas, std::nullopt), whole);
    const std::vector<PixelRect> around = {{0, 0, 100, 10}, {0, 30, 100, 20}, {0, 10, 20, 20}, {60, 10, 40, 20}};
    EXPECT_EQ(dim_bands(canvas, PixelRect{20, 10, 40, 20}), around);
    // An area on the canvas edges leaves only the bands that exist.
    const std::vector<PixelRect> below = {{0, 30, 100, 20}};
    EXPECT_EQ(dim_bands(canvas, PixelRect{0, 0, 100, 30}), below);
    EXPECT_TRUE(dim_bands(canvas, canvas).empty());
    // Every canvas pixel outside the area is dimmed exactly once.
    std::uint64_t dimmed = 0;
    for (const auto& band : around) dimmed += band.area();
    EXPECT_EQ(dimmed, canvas.area() - 40u * 20u);
}

TEST(CapturePaint, HandlesSitOnTheCornersAndEdgeMiddles) {
    const auto boxes = handle_boxes({20, 10, 41, 30}, 8);
    const std::vector<PixelRect> want = {{16, 6, 8, 8},  {57, 6, 8, 8},  {16, 36, 8, 8}, {57, 36, 8, 8},
                                         {36, 6, 8, 8},  {36, 36, 8, 8}, {16, 21, 8, 8}, {57, 21, 8, 8}};
    EXPECT_EQ(boxes, want);
    // Near the canvas origin a handle box starts at 0.
    EXPECT_EQ(handle_boxes({2, 1, 10, 10}, 8)[0], (PixelRect{0, 0, 8, 8}));
}

}  // namespace
}  // namespace brivanta::capture_window
