/*
 * Exercises the two steps of drawing a mouse pointer into a captured picture: rendering a patch
 * already blended with the background and clipped to an area, then pasting that patch into a
 * destination that may cover only part of it. A patch's rectangle is relative to its area, while
 * areas are in desktop coordinates.
 */
#include <gtest/gtest.h>

#include "grab/cursor.hpp"

namespace brivanta::grab {
namespace {

// A 4 × 4 pointer: opaque red on the left half, half-transparent black on the right half, hot
// spot (1, 1).
CursorSnapshot pointer_at(std::int32_t x, std::int32_t y) {
    CursorSnapshot snapshot;
    snapshot.image.width = 4;
    snapshot.image.height = 4;
    snapshot.image.hot_x = 1;
    snapshot.image.hot_y = 1;
    // 4 × 4 pixels of 4 bytes; resize fills them with zeros, so only red and alpha need to be set
    // below.
    snapshot.image.pixels.resize(64);
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint8_t* p = &snapshot.image.pixels[i * 4];
        if (i % 4 < 2) p[2] = 255, p[3] = 255;
        else p[3] = 128;
    }
    snapshot.x = x;
    snapshot.y = y;
    return snapshot;
}

// The hot spot is subtracted from the pointer's position, then the area's origin: 105 - 1 - 100 =
// 4.
TEST(CursorPatch, BlendsAndClipsToTheArea) {
    const std::vector<std::uint8_t> white(10 * 10 * 4, 255);
    const core::DesktopRect area{100, 100, 10, 10};
    const auto inside = render_cursor_patch(pointer_at(105, 105), white, area);
    ASSERT_TRUE(inside && inside->has_value());
    EXPECT_EQ((*inside)->rect, (core::DesktopRect{4, 4, 4, 4}));
    EXPECT_EQ(std::vector<std::uint8_t>((*inside)->pixels.begin(), (*inside)->pixels.begin() + 4),
              (std::vector<std::uint8_t>{0, 0, 255, 255}));
    // The blend keeps 1 - 128/255 of the white: 255 - 128 = 127.
    EXPECT_EQ((*inside)->pixels[2 * 4], 127);  // white under half-transparent black

    const auto half = render_cursor_patch(pointer_at(100, 100), white, area);  // top-left corner at (99, 99)
    ASSERT_TRUE(half && half->has_value());
    // One row and one column fall outside the area, which leaves 3 × 3 pixels starting at the
    // area's corner.
    EXPECT_EQ((*half)->rect, (core::DesktopRect{0, 0, 3, 3}));

    const auto outside = render_cursor_patch(pointer_at(50, 50), white, area);
    // A pointer that misses the area is a success with no patch; an error is kept for pointers
    // that cannot be drawn, as below.
    ASSERT_TRUE(outside);
    EXPECT_FALSE(outside->has_value());

    auto huge = pointer_at(105, 105);
    huge.image.width = 1025;
    const auto refused = render_cursor_patch(huge, white, area);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message().zh, "鼠标指针尺寸不支持");
}

TEST(CursorPatch, PastesOnlyTheOverlap) {
    // In desktop coordinates this patch covers (11, 11) to (13, 13), end excluded, so it shares
    // just one pixel with the destination.
    CursorPatch patch{std::vector<std::uint8_t>(2 * 2 * 4, 7), {1, 1, 2, 2}};
    std::vector<std::uint8_t> destination(3 * 3 * 4, 0);
    // The patch's area starts at (10, 10); the destination covers (12, 12)-(15, 15).
    paste_cursor_patch(patch, {10, 10, 5, 5}, destination, {12, 12, 3, 3});
    EXPECT_EQ(destination[0], 7);  // (12, 12) is the patch's bottom-right pixel
    EXPECT_EQ(destination[4], 0);
    EXPECT_EQ(destination[3 * 4], 0);
}

}  // namespace
}  // namespace brivanta::grab
