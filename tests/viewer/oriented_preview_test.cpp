#include "viewer/oriented_preview.hpp"

#include <algorithm>

#include <gtest/gtest.h>

namespace brivanta::viewer {
namespace {

// Where stored pixel (x, y) of a W × H image appears once EXIF orientation `o` is applied,
// written from the orientation's definition (mirror, rotate, transpose) rather than the mapping.
std::pair<std::uint32_t, std::uint32_t> displayed_at(std::uint8_t o, std::uint32_t x, std::uint32_t y,
                                                     std::uint32_t w, std::uint32_t h) {
    switch (o) {
    case 2: return {w - 1 - x, y};          // mirrored left to right
    case 3: return {w - 1 - x, h - 1 - y};  // turned half a turn
    case 4: return {x, h - 1 - y};          // mirrored top to bottom
    case 5: return {y, x};                  // transposed
    case 6: return {h - 1 - y, x};          // turned a quarter clockwise
    case 7: return {h - 1 - y, w - 1 - x};  // transversed
    case 8: return {y, w - 1 - x};          // turned a quarter anticlockwise
    default: return {x, y};
    }
}

TEST(OrientedPreview, EveryOrientationMapsToThePixelsShownInTheRegion) {
    constexpr std::uint32_t kWidth = 7, kHeight = 5;
    const PreviewRegion region{1, 2, 2, 3};
    for (std::uint8_t index = 0; index <= 8; ++index) {
        const std::uint8_t o = exif_orientation_of_index(index);
        auto mapped = map_oriented_preview_region(kWidth, kHeight, region, 1, 1, index);
        ASSERT_TRUE(mapped) << int(index);
        PreviewRegion expected{kWidth, kHeight, 0, 0};
        std::uint32_t right = 0, bottom = 0, count = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const auto [dx, dy] = displayed_at(o, x, y, kWidth, kHeight);
                if (dx < region.x || dx >= region.x + region.width || dy < region.y || dy >= region.y + region.height) continue;
                ++count;
                expected.x = std::min(expected.x, x);
                expected.y = std::min(expected.y, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
        }
        expected.width = right - expected.x;
        expected.height = bottom - expected.y;
        EXPECT_EQ(count, region.width * region.height) << int(index);
        EXPECT_EQ(mapped->stored, expected) << "index " << int(index) << " exif " << int(o);
        EXPECT_EQ(mapped->displayed, region);
    }
}

TEST(OrientedPreview, RegionsMustLieInsideAndHoldTheirSamples) {
    auto turned = map_oriented_preview_region(100, 50, {0, 0, 10, 20}, 1, 1, 1);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->stored, (PreviewRegion{0, 40, 20, 10}));
    const struct {
        PreviewRegion region;
        std::uint32_t sample_width, sample_height;
        bool accepted;
    } cases[] = {
        {{40, 80, 10, 20}, 1, 1, true},            // touches the right and bottom edges
        {{41, 80, 10, 20}, 1, 1, false},           // one pixel past the right edge
        {{40, 81, 10, 20}, 1, 1, false},           // one pixel past the bottom edge
        {{0, 0, 0, 5}, 1, 1, false},               // empty
        {{4294967295u, 0, 2, 2}, 1, 1, false},     // the sum overflows 32 bits
        {{0, 0, 10, 20}, 21, 1, false},            // smaller than the samples (stored 20 wide)
        {{0, 0, 10, 20}, 20, 10, true},
    };
    for (const auto& c : cases) {
        auto mapped = map_oriented_preview_region(100, 50, c.region, c.sample_width, c.sample_height, 1);
        EXPECT_EQ(mapped.has_value(), c.accepted) << c.region.x << "," << c.region.y;
        if (!mapped && c.sample_width <= 100) {
            EXPECT_EQ(mapped.error().message().en, "Preview region is empty, out of bounds, or smaller than its samples");
        }
    }
    EXPECT_EQ(map_oriented_preview_region(100, 50, {0, 0, 10, 10}, 101, 1, 0).error().message().en,
              "Preview dimensions are empty or exceed the source");
    EXPECT_EQ(check_preview_size(70000, 70000, 65536, 1, 0).error().message().en, "Preview pixels exceed the decode limit");
    EXPECT_EQ(check_preview_size(70000, 70000, 6000, 6000, 0).error().message().en, "Preview pixels exceed the decode limit");
    EXPECT_TRUE(check_preview_size(70000, 70000, 5000, 6000, 0));
}

}  // namespace
}  // namespace brivanta::viewer
