#include <gtest/gtest.h>

#include "canvas/selection_extras.hpp"

namespace brivanta::canvas {
namespace {

TEST(SelectionLabel, TextShowsSizeDesktopPlaceAndAnyLargerOutput) {
    const image::PixelRect sel{30, 40, 200, 100};
    EXPECT_EQ(selection_label_text(sel, -1920, 12, std::nullopt), "200 × 100 · (-1890, 52)");
    settings::SelectionFinishStyle plain;  // corners, shadow and border all off
    EXPECT_EQ(selection_label_text(sel, 0, 0, plain), "200 × 100 · (30, 40)");
    settings::SelectionFinishStyle shadow;
    shadow.shadow = 1;
    shadow.shadow_blur = 10;
    const std::string text = selection_label_text(sel, 0, 0, shadow);
    ASSERT_TRUE(text.starts_with("200 × 100 · (30, 40) · 输出 ")) << text;
    EXPECT_NE(text, "200 × 100 · (30, 40) · 输出 200 × 100");
}

TEST(SelectionLabel, GoesAboveElseBelowElseNowhere) {
    SelectionLabelInput in;
    in.window = {800, 600};
    in.selection = {100, 200, 300, 100};
    EXPECT_EQ(selection_label_bounds(in), (ui::Bounds{{100, 200 - 24 - 8}, {300, 24}}));
    in.selection = {100, 10, 300, 100};  // no room above
    EXPECT_EQ(selection_label_bounds(in), (ui::Bounds{{100, 118}, {300, 24}}));
    in.selection = {100, 0, 300, 600};  // the whole window height
    EXPECT_EQ(selection_label_bounds(in), std::nullopt);
    // Narrow window: at most its width, kept inside it; a transformed, scaled selection snaps
    // through the transform first.
    in.window = {250, 600};
    in.selection = {100, 200, 50, 50};
    in.transform = {.origin_x = 10, .origin_y = 0, .scale = 2};
    in.scale_factor = 2;
    in.layer_origin = {5, 0};
    // Device left 210 → logical 105 → min(max(250 − 250, 0), 105) = 0, relative to the piece −5.
    EXPECT_EQ(selection_label_bounds(in), (ui::Bounds{{-5, 200 - 24 - 4}, {250, 24}}));
}

TEST(SmartMosaicCandidates, AppliedStaysGreenAndThePointerPicksTheLastRegion) {
    SmartMosaicInput in;
    in.regions = {{10, 10, 50, 20}, {40, 15, 50, 20}, {200, 10, 30, 30}};
    in.redactions = {{200.5f, 10, 30, 29.5f}};
    in.tolerance = 1;
    in.pointer = {45, 20};  // inside the first two: the last one found wins
    EXPECT_EQ(smart_mosaic_region_colour(in, 0), ui::rgb(0x69A9FF));
    EXPECT_EQ(smart_mosaic_region_colour(in, 1), ui::rgb(0xFFC35C));
    EXPECT_EQ(smart_mosaic_region_colour(in, 2), ui::rgb(0x35B77C));
    in.pointer = {210, 20};  // hovering the redacted one keeps it green
    EXPECT_EQ(smart_mosaic_region_colour(in, 2), ui::rgb(0x35B77C));
}

TEST(SmartMosaicCandidates, BusyChipSitsEightPixelsInsideTheSelection) {
    for (const image::PixelRect sel : {image::PixelRect{40, 30, 20, 20}, image::PixelRect{40, 30, 900, 700}}) {
        SmartMosaicInput in;
        in.ratio = 2;
        in.detecting = true;
        in.selection = sel;
        const auto layer = smart_mosaic_candidates(in);
        ASSERT_EQ(layer.children.size(), 1u);
        EXPECT_EQ(layer.children[0].style.inset_left, 28.0f);
        EXPECT_EQ(layer.children[0].style.inset_top, 23.0f);
        EXPECT_EQ(layer.children[0].children.at(0).text, "正在识别文字区域…");
    }
}

}  // namespace
}  // namespace brivanta::canvas
