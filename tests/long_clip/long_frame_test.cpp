/*
 * Pins down which frames count as valid and how pixels turn into grey lines, with small buffers
 * whose expected bytes can be worked out by hand.
 */
#include "long_clip/long_frame.hpp"

#include <gtest/gtest.h>

namespace brivanta::long_clip {
namespace {

TEST(LongFrame, ValidityBoundsEachSideAndThePixelCount) {
    struct Case {
        std::uint32_t width, height;
        std::int64_t length_change;
        bool valid;
    };
    // 8000x4000 is exactly 32 million pixels and still passes. A 10x10 frame needs exactly 400
    // bytes, so 399 and 404 both fail, and a zero side fails even though its empty buffer has the
    // matching length.
    const Case cases[] = {
        {1, 1, 0, true},          {65'535, 1, 0, true},    {65'536, 1, 0, false}, {0, 5, 0, false},
        {8000, 4000, 0, true},    {32'000'001, 1, 0, false}, {10, 10, -1, false}, {10, 10, 4, false},
    };
    for (const Case& c : cases) {
        image::BgraImage frame;
        frame.width = c.width;
        frame.height = c.height;
        // Only the first cases get real buffers; the size checks come before the length check.
        const std::uint64_t bytes = static_cast<std::uint64_t>(c.width) * c.height * 4;
        if (bytes <= 200'000'000) frame.pixels.resize(static_cast<std::size_t>(static_cast<std::int64_t>(bytes) + c.length_change));
        EXPECT_EQ(long_frame_is_valid(frame), c.valid) << c.width << "x" << c.height;
    }
}

TEST(LongFrame, GreyLinesRunAlongTheScrollAxis) {
    image::BgraImage frame;
    frame.width = 3;
    frame.height = 2;
    // B, G, R per pixel; the grey is (B + 2G + R) / 4, truncated.
    frame.pixels = {255, 0, 255, 255, 1, 1, 1, 255, 10, 20, 30, 255,
                    0,   4, 8,   255, 3, 0, 0, 255, 100, 50, 0, 255};
    const auto vertical = grey_lines_of(frame, false);
    EXPECT_EQ(vertical->line_length, 3u);
    EXPECT_EQ(vertical->line_count, 2u);
    // The first pixel gives (255 + 0 + 255) / 4 = 127.5, stored as 127.
    EXPECT_EQ(vertical->bytes, (std::vector<std::uint8_t>{127, 1, 20, 4, 0, 50}));
    const auto horizontal = grey_lines_of(frame, true);
    EXPECT_EQ(horizontal->line_length, 2u);
    EXPECT_EQ(horizontal->line_count, 3u);
    EXPECT_EQ(horizontal->bytes, (std::vector<std::uint8_t>{127, 4, 1, 0, 20, 50}));
    const GreyLines crop = crop_grey_lines(*horizontal, 1, 1, 1, 2);
    EXPECT_EQ(crop.bytes, (std::vector<std::uint8_t>{0, 50}));
}

}  // namespace
}  // namespace brivanta::long_clip
