/*
 * Checks how a picture is reduced for the preview box: first the size calculation alone, then a
 * real resize that also obeys a cancel source. The picture keeps its proportions and is never
 * enlarged.
 */
#include <gtest/gtest.h>

#include "tools/preview_picture.hpp"

namespace brivanta::tools {
namespace {

TEST(PreviewPicture, FitsTheBoxWithoutEnlarging) {
    struct Case {
        std::uint32_t width, height;
        PreviewSize expected;
    };
    // The scale is the smaller of 960 / width, 600 / height and 1. For 4000 × 3000 these are 0.24,
    // 0.2 and 1, so 0.2 gives 800 × 600. Sides round to the nearest whole pixel.
    const Case cases[] = {
        {4000, 3000, {800, 600}},  // bound by the height
        {1920, 1080, {960, 540}},  // bound by the width
        {100, 50, {100, 50}},      // smaller than the box: kept
        {20000, 1, {960, 1}},      // a side never falls below 1
        {1, 20000, {1, 600}},
        {1000, 601, {960, 577}},   // 601 × 0.96 = 576.96
        {700, 601, {699, 600}},    // 700 × 600/601 = 698.8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(preview_fit_size(c.width, c.height, 960, 600), c.expected) << c.width << "x" << c.height;
    }
}

TEST(PreviewPicture, ScalesOnlyWhileNotCancelled) {
    image::BgraImage source;
    source.width = 1200;
    source.height = 300;
    source.pixels.assign(std::size_t{1200} * 300 * 4, 0);
    for (std::size_t i = 0; i < source.pixels.size(); i += 4) {
        source.pixels[i] = 30;
        source.pixels[i + 1] = 140;
        source.pixels[i + 2] = 220;
        source.pixels[i + 3] = 255;
    }
    const core::CancelSource open;
    const auto scaled = scale_preview_picture(source, 960, 600, open);
    ASSERT_TRUE(scaled) << scaled.error().message().en;
    EXPECT_EQ(scaled->width, 960U);
    EXPECT_EQ(scaled->height, 240U);
    // A flat colour stays that colour through the smooth resize.
    EXPECT_EQ(scaled->pixels[4 * (240 / 2 * 960 + 480) + 2], 220);

    const core::CancelSource stopped;
    // Cancelled before the call, so scaling must report it instead of returning a picture.
    stopped.cancel_and_drop();
    const auto refused = scale_preview_picture(source, 960, 600, stopped);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), core::ErrorKind::cancelled);
}

}  // namespace
}  // namespace brivanta::tools
