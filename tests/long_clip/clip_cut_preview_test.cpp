/*
 * Checks the small pictures that show what a cut removed: one sample from its start and, if the
 * cut is long enough, one from its end. The first part compares chosen pixels with the source to
 * pin down position and scaling; the second checks only the number of pictures and their sizes at
 * the limits.
 */
#include "long_clip/clip_cut_preview.hpp"

#include <gtest/gtest.h>

#include "long_clip/scrolled_page.hpp"

namespace brivanta::long_clip {
namespace {

TEST(ClipCutPreview, FirstAndLastSamplesOfTheCutScaledWithTheNearestPixel) {
    const auto page = testing::ScrolledPage::make(2000, 400);
    const image::BgraImage source{page.pixels, 0, 2000, 400};
    LongClip clip = new_long_clip(2000, 400, false).value();
    ASSERT_TRUE(add_long_clip_cut(clip, 100, 200).value());
    const auto pictures = cut_preview_images(source, clip, 0);
    // 768 across centred (616 … 1383), rows 100 … 195 and 104 … 199, each 768 × 96 scaled by 1/3.
    ASSERT_EQ(pictures.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const std::uint32_t top = i == 0 ? 100 : 104;
        ASSERT_EQ(pictures[i].width, 256u);
        ASSERT_EQ(pictures[i].height, 32u);
        for (const auto& [x, y] : {std::pair{0u, 0u}, {1u, 0u}, {255u, 31u}, {100u, 17u}}) {
            // Each preview pixel takes every third source pixel without blending, so an exact byte
            // comparison works: (255, 31) of the first picture comes from column 616 + 765 = 1381,
            // row 100 + 93 = 193.
            const std::size_t sx = 616 + x * 3, sy = top + y * 3;
            EXPECT_TRUE(std::equal(pictures[i].pixels.begin() + (y * 256 + x) * 4, pictures[i].pixels.begin() + (y * 256 + x) * 4 + 4,
                                   source.pixels.begin() + static_cast<std::ptrdiff_t>((sy * 2000 + sx) * 4)))
                << i << ": " << x << "," << y;
        }
    }
    // A cut of 96 gives one picture, one of 97 two; a narrow kept range is taken whole, scaled by
    // 88 / 96 to fit the height.
    struct Case {
        std::uint32_t end, cross_start, cross_end;
        std::size_t pictures;
        std::uint32_t width, height;
    };
    // At 96 rows the first and last samples would be the same rows, hence one picture. The scale
    // is the smaller of 256 / width and 88 / height: 768 × 96 is limited by its width, while 100 ×
    // 96 is limited by its height and gives 91.67, rounded to 92, by 88.
    for (const Case c : {Case{296, 0, 2000, 1, 256, 32}, Case{297, 0, 2000, 2, 256, 32}, Case{297, 10, 110, 2, 92, 88}}) {
        LongClip other = new_long_clip(2000, 400, false).value();
        ASSERT_TRUE(apply_long_clip_cuts(other, {{200, c.end}}, c.cross_start, c.cross_end).value());
        const auto p = cut_preview_images(source, other, 0);
        ASSERT_EQ(p.size(), c.pictures) << c.end;
        EXPECT_EQ(p[0].width, c.width) << c.end;
        EXPECT_EQ(p[0].height, c.height) << c.end;
    }
}

}  // namespace
}  // namespace brivanta::long_clip
