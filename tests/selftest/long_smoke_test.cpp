#include <array>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "long_clip/long_document.hpp"
#include "long_clip/long_stitcher.hpp"
#include "long_clip/stitch_stream.hpp"
#include "selftest/long_smoke.hpp"

namespace brivanta::selftest {
namespace {

std::array<std::uint8_t, 4> pixel(const image::BgraImage& image, std::uint32_t x, std::uint32_t y) {
    const auto* p = &image.pixels[(std::size_t{y} * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

long_clip::LongFrame frame_of(image::BgraImage image) {
    return std::make_shared<const image::BgraImage>(std::move(image));
}

// Values worked out by hand from the pattern's formulas (blue mixes two sums by XOR, red grows
// with the square of the row), at corners and inside.
TEST(LongSmokePattern, EachPixelMixesItsSourceRowAndColumn) {
    struct Case {
        std::uint32_t offset, x, y;
        std::array<std::uint8_t, 4> bgra;
    };
    const Case cases[] = {
        {0, 1, 0, {54, 19, 41, 255}},
        {0, 3, 2, {137, 83, 127, 255}},
        {0, 319, 179, {210, 105, 191, 255}},
        {45, 5, 179, {236, 246, 181, 255}},  // source row 224
    };
    for (const auto& c : cases) {
        const auto image = long_smoke_pattern(c.offset);
        ASSERT_EQ(image.width, 320u);
        ASSERT_EQ(image.height, 180u);
        EXPECT_EQ(pixel(image, c.x, c.y), c.bgra) << c.offset << " " << c.x << "," << c.y;
    }
    // Scrolling moves the same content up: row j of offset 45 is row j + 45 of offset 0.
    const auto first = long_smoke_pattern(0);
    const auto scrolled = long_smoke_pattern(45);
    for (std::uint32_t x : {0u, 77u, 319u}) EXPECT_EQ(pixel(scrolled, x, 0), pixel(first, x, 45));
}

TEST(StitchStream, TheScrolledPatternAddsItsLinesAndOneUndoGivesTheFirstFrameBack) {
    auto stitcher = long_clip::LongStitcher::start(frame_of(long_smoke_pattern(0)), {});
    ASSERT_TRUE(stitcher);
    const auto added = long_clip::push_stitch_frame(*stitcher, frame_of(long_smoke_pattern(45)));
    ASSERT_TRUE(added) << added.error().message().en;
    EXPECT_EQ(*added, 45u);
    EXPECT_EQ(stitcher->document_height(), 225u);

    const auto long_image = long_clip::compose_long_image(stitcher->document());
    ASSERT_TRUE(long_image);
    ASSERT_EQ(long_image->height, 225u);
    const auto last = long_smoke_pattern(45);
    EXPECT_EQ(pixel(*long_image, 11, 224), pixel(last, 11, 179));
    EXPECT_EQ(pixel(*long_image, 300, 10), pixel(long_smoke_pattern(0), 300, 10));

    // The same frame again moves nothing.
    const auto again = long_clip::push_stitch_frame(*stitcher, frame_of(long_smoke_pattern(45)));
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, 0u);

    ASSERT_TRUE(stitcher->undo());
    const auto restored = long_clip::compose_long_image(stitcher->document());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->pixels, long_smoke_pattern(0).pixels);
    EXPECT_FALSE(stitcher->undo());
}

}  // namespace
}  // namespace brivanta::selftest
