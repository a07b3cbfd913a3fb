/*
 * Checks the two steps that narrow an indexed frame to what changed: the bounding box of the
 * differing pixels between two frames, and the copy of such a rectangle out of a full frame.
 */
#include "gif_codec/frames.hpp"

#include <gtest/gtest.h>

namespace gif_codec {
namespace {

TEST(FrameChange, BoundingBoxOfEveryChangedPixel) {
    const std::uint32_t w = 10, h = 6;
    const std::vector<std::uint8_t> base(w * h, 4);
    struct Case {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> changed;
        std::optional<FrameRect> rect;
    };
    // Width and height count both edge pixels: changes at (2, 1) and (5, 4) give 5 - 2 + 1 = 4
    // columns and 4 rows.
    const Case cases[] = {
        {{}, std::nullopt},
        {{{7, 3}}, FrameRect{7, 3, 1, 1}},
        {{{0, 0}, {9, 5}}, FrameRect{0, 0, 10, 6}},
        {{{2, 1}, {5, 4}}, FrameRect{2, 1, 4, 4}},
    };
    for (const Case& c : cases) {
        auto next = base;
        for (const auto& [x, y] : c.changed) next[y * w + x] = 9;
        EXPECT_EQ(changed_rect(base, next, w, h), c.rect);
    }
}

TEST(FrameChange, CropCopiesTheRectangleRowByRow) {
    std::vector<std::uint8_t> frame(5 * 4);
    for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<std::uint8_t>(i);
    // A byte's value is its offset, so column 1 of row 2 holds 2 * 5 + 1 = 11 and the next row
    // starts at 16.
    EXPECT_EQ(crop_index_frame(frame, 5, {1, 2, 3, 2}), (std::vector<std::uint8_t>{11, 12, 13, 16, 17, 18}));
    EXPECT_EQ(crop_index_frame(frame, 5, {0, 0, 5, 4}), frame);
}

}  // namespace
}  // namespace gif_codec
