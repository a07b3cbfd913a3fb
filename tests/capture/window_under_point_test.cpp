/*
 * Checks that a point picks the frontmost window that contains it and fits wholly on the surface,
 * and that no match gives nullopt.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "capture/window_under_point.hpp"

namespace brivanta::capture {
namespace {

using image::PixelRect;

TEST(WindowRectAtPoint, FirstFittingWindowContainingThePoint) {
    // Front to back on a 1000 × 800 surface.
    const std::vector<image::PixelRect> windows{
        {900, 700, 200, 50},  // reaches past the right edge: never a target
        {100, 100, 300, 200}, // front window
        {50, 50, 500, 500},   // behind it, overlapping
        {600, 0, 0, 100},     // empty
    };
    // Signed 64-bit coordinates let -1 and 5'000'000'000 reach the call without wrapping.
    struct Case {
        const char* name;
        std::int64_t x, y;
        std::optional<image::PixelRect> want;
    };
    // Right and bottom edges are exclusive: the front window ends at 100 + 300 = 400, so x = 400
    // falls through to the window behind, which covers 50 to 549.
    const Case cases[] = {
        {"first of two overlapping", 150, 150, windows[1]},
        {"top-left corner is inside", 100, 100, windows[1]},
        {"right edge is outside", 400, 150, windows[2]},
        {"bottom edge is outside", 150, 300, windows[2]},
        {"last pixel inside", 399, 299, windows[1]},
        {"only the back window", 60, 60, windows[2]},
        {"over a window that does not fit", 950, 720, std::nullopt},
        {"over an empty window", 600, 50, std::nullopt},
        {"left of everything", -1, 100, std::nullopt},
        {"far away", 5'000'000'000, 100, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(window_rect_at_point(windows, 1000, 800, c.x, c.y), c.want);
    }
    EXPECT_EQ(window_rect_at_point({}, 1000, 800, 10, 10), std::nullopt);
}

TEST(WindowRectAtPoint, WindowThatOverflowsNeverFits) {
    // 0xFFFFFFF0 + 0x20 is 0x100000010; cut to 32 bits it would be 0x10 and seem to fit the
    // surface width.
    const std::vector<image::PixelRect> windows{{0xFFFFFFF0u, 0, 0x20, 10}, {0, 0, 10, 10}};
    EXPECT_EQ(window_rect_at_point(windows, 0xFFFFFFFFu, 100, 0xFFFFFFF5, 5), std::nullopt);
    // A window that does not fit is skipped without ending the search.
    EXPECT_EQ(window_rect_at_point(windows, 0xFFFFFFFFu, 100, 5, 5), windows[1]);
}

} // namespace
} // namespace brivanta::capture
