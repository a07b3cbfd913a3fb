/*
 * Checks that the magnifier patch is at most 24 × 24, shrinks to a smaller image, and slides at
 * the edges so the pointer stays on its true pixel.
 */
#include "render/magnifier.hpp"

#include <gtest/gtest.h>

namespace brivanta::render {
namespace {

TEST(MagnifierPatch, CentresThePointerAndSlidesAtEdges) {
    render::TileSet source;
    // No tiles, only a background, so each sampled pixel is blue 1, green 2, red 3, reported as
    // 0x030201 with red highest.
    source.background = image::BgraColour{1, 2, 3, 255};
    struct Case { std::uint32_t w, h; std::int32_t x, y; std::uint32_t pw, ph, px, py; };
    for (const Case c : {Case{1000, 1000, 3, 500, 24, 24, 3, 12}, Case{10, 10, 5, 5, 10, 10, 5, 5},
                         Case{1000, 800, 999, 799, 24, 24, 23, 23}, Case{1000, 800, 0, 0, 24, 24, 0, 0},
                         Case{10, 8, 9, 7, 10, 8, 9, 7}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const auto patch = sample_magnifier_patch(source, c.w, c.h, c.x, c.y);
        ASSERT_TRUE(patch.has_value());
        EXPECT_EQ(patch->image.width, c.pw);
        EXPECT_EQ(patch->image.height, c.ph);
        // For x 999 of 1000 the patch starts at 976, not 987, so the pointer sits at 23.
        EXPECT_EQ(patch->pixel_x, c.px);
        EXPECT_EQ(patch->pixel_y, c.py);
        EXPECT_EQ(patch->colour, 0x030201u);
    }
    EXPECT_FALSE(sample_magnifier_patch(source, 10, 10, -1, 0).has_value());
    EXPECT_FALSE(sample_magnifier_patch(source, 10, 10, 10, 0).has_value());
}

}  // namespace
}  // namespace brivanta::render
