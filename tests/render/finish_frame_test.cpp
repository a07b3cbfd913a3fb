/*
 * Checks the sizes and offsets of framed output: scale and limits at a zoom, the fit of framed
 * content into a view, and the layout of a pinned region. A frame adds margins around the content,
 * so output sizes include them and content offsets are measured past them. Bad input is an error
 * for the zoom and pin calls, while the fit drops a frame it cannot use and still returns a
 * transform.
 */
#include "render/finish_frame.hpp"

#include <limits>

#include <gtest/gtest.h>

#include "render/zoomed_projection.hpp"

namespace brivanta::render {
namespace {

using selection_finish::get_selection_finish_preset;
using selection_finish::SelectionFinishPreset;

TEST(ZoomedProjection, RoundsHalvesToEvenAndKeepsTheLimits) {
    const auto projected = zoomed_output_projection({5, 7, 3, 5}, 1.5f);
    ASSERT_TRUE(projected);
    EXPECT_EQ(projected->output_width, 4u);   // rint(4.5) = 4
    EXPECT_EQ(projected->output_height, 8u);  // rint(7.5) = 8
    // Scale is the rounded size over the source size, not the requested 1.5, so the source fills
    // the whole-pixel output exactly.
    EXPECT_FLOAT_EQ(projected->scale_x, 4.0f / 3.0f);
    EXPECT_FLOAT_EQ(projected->scale_y, 8.0f / 5.0f);
    EXPECT_EQ(projected->source, (PixelRect{5, 7, 3, 5}));
    EXPECT_EQ(zoomed_output_projection({0, 0, 10, 20}, 0.25f)->output_width, 10u);  // never below 1
    for (const float zoom : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(zoomed_output_projection({0, 0, 10, 10}, zoom).error().message().zh, "导出范围或缩放比例无效");
    }
    EXPECT_FALSE(zoomed_output_projection({0, 0, 0, 10}, 1));
    // Two separate limits show here: a side may reach 65535 but not 65536, and 65535 × 488 =
    // 31,981,080 pixels pass while 6000 × 6000 = 36,000,000 do not.
    EXPECT_TRUE(zoomed_output_projection({0, 0, 65535, 488}, 1));
    EXPECT_FALSE(zoomed_output_projection({0, 0, 65536, 1}, 1));
    EXPECT_FALSE(zoomed_output_projection({0, 0, 6000, 6000}, 1));
}

TEST(FinishFrameFit, TheFramedOutputIsFittedAndTheContentPlacedInside) {
    // Without a style: 100 × 60 into 400 × 184 scales by 184 / 60 and centres across.
    const auto plain = finish_frame_fit_transform(100, 60, 400, 184, std::nullopt);
    // The smaller ratio wins, 184 / 60 = 3.07 against 400 / 100 = 4, or the height would not fit.
    EXPECT_FLOAT_EQ(plain.scale, 184.0f / 60.0f);
    EXPECT_FLOAT_EQ(plain.offset_x, (400 - 100 * (184.0f / 60.0f)) / 2);
    EXPECT_FLOAT_EQ(plain.offset_y, 0);
    // Card makes the output 132 × 92: scale 2, the output centred at x 68, the content 32 further in.
    const auto framed =
        finish_frame_fit_transform(100, 60, 400, 184, get_selection_finish_preset(SelectionFinishPreset::Card));
    EXPECT_FLOAT_EQ(framed.scale, 2);
    EXPECT_FLOAT_EQ(framed.offset_x, 68 + 32);
    EXPECT_FLOAT_EQ(framed.offset_y, 32);
    // An output beyond the export limits falls back to the content alone.
    const auto huge =
        finish_frame_fit_transform(8000, 4000, 400, 200, get_selection_finish_preset(SelectionFinishPreset::Card));
    // The margins of 32 per axis make this 8032 × 4032 = 32,385,024 pixels.
    EXPECT_EQ(huge, core::fit_contain_centered(8000, 4000, 400, 200));
}

TEST(PinFinishLayout, ZoomsTheFrameAroundTheRegion) {
    auto card = get_selection_finish_preset(SelectionFinishPreset::Card);
    const auto layout = pin_finish_layout({10, 20, 100, 60}, card, 2);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->output_width, 264u);
    EXPECT_EQ(layout->output_height, 184u);
    // The frame origin is relative to the region, not the canvas: a margin of 16 at zoom 2 gives
    // -32, with no trace of the region's (10, 20).
    EXPECT_FLOAT_EQ(layout->frame_x, -32);
    EXPECT_FLOAT_EQ(layout->frame_y, -32);
    EXPECT_DOUBLE_EQ(layout->margin_left, 32);
    EXPECT_DOUBLE_EQ(layout->corner_radius, 12);
    EXPECT_EQ(layout->source, (image::PixelRect{10, 20, 100, 60}));
    auto style = get_selection_finish_preset(SelectionFinishPreset::Stroke);
    EXPECT_EQ(pin_finish_layout({0, 0, 0, 5}, style, 1).error().message().zh, "贴图外观输出范围无效");
    // Here x + width would wrap in 32 bits, 0xFFFFFFFF + 2 giving 1, so it is refused like the
    // empty region above.
    EXPECT_EQ(pin_finish_layout({0xFFFFFFFF, 0, 2, 5}, style, 1).error().message().zh, "贴图外观输出范围无效");
}

}  // namespace
}  // namespace brivanta::render
