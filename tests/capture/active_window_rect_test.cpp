/*
 * Checks which rectangle counts as the active window for a quick action. A small list of made-up
 * top-level windows is searched for the foreground id, and the answer is valid only for a recipe
 * whose source is the window and for a listed, visible window with an area. No real window system
 * is asked, so ids and rectangles are free to choose.
 */
#include <gtest/gtest.h>

#include "capture/capture_run.hpp"

namespace brivanta::capture {
namespace {

platform::TopLevelWindow window(platform::NativeWindow id, platform::PhysicalRect client, platform::PhysicalRect outer,
                                std::optional<platform::PhysicalRect> frame = std::nullopt, bool visible = true) {
    platform::TopLevelWindow w;
    w.id = id;
    w.rect = client;
    w.outer_rect = outer;
    w.visible_frame = frame;
    w.visible = visible;
    return w;
}

TEST(ActiveWindowRect, TheForegroundWindowsPlacedFrameForTheWindowSourceOnly) {
    // The expected rectangles follow from these numbers. The first window's outer rectangle is the
    // client grown by its decoration: 104 − 4 = 100, 230 − 30 = 200, 800 + 8 = 808, 600 + 34 =
    // 634. For the second, the visible frame wins over the outer rectangle: −300 + 24 = −276 and
    // 548 − 48 = 500.
    const std::vector<platform::TopLevelWindow> windows = {
        // Decorated by the window manager: a title bar of 30 and borders of 4 around the client.
        window(0x400001, {104, 230, 800, 600}, {100, 200, 808, 634}),
        // Client-side decorated: a 24-pixel shadow drawn inside its client area.
        window(0x600002, {-300, 50, 548, 448}, {-300, 50, 548, 448}, platform::PhysicalRect{-276, 74, 500, 400}),
        window(0x800003, {10, 10, 300, 200}, {10, 10, 300, 200}, std::nullopt, false),
        window(0xa00004, {10, 10, 0, 200}, {10, 10, 0, 200}),
    };
    // The third value is the source, 4 for the window and 2 for the screen. The recipes are
    // otherwise equal, so the source alone decides between them.
    const settings::QuickActionRecipe window_source{false, false, 4, {1, 0, 0}};
    const settings::QuickActionRecipe screen_source{false, false, 2, {1, 0, 0}};
    struct Case {
        const char* name;
        std::optional<settings::QuickActionRecipe> recipe;
        platform::NativeWindow foreground;
        bool valid;
        core::DesktopRect rect;
    };
    const Case cases[] = {
        {"decorated", window_source, 0x400001, true, {100, 200, 808, 634}},
        {"client-side decorated, left of the primary", window_source, 0x600002, true, {-276, 74, 500, 400}},
        {"minimised", window_source, 0x800003, false, {}},
        {"empty", window_source, 0xa00004, false, {}},
        {"not listed", window_source, 0xc00005, false, {}},
        {"no foreground", window_source, 0, false, {}},
        {"screen source", screen_source, 0x400001, false, {}},
        {"no quick action", std::nullopt, 0x400001, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto active = active_window_rect_for(c.recipe, c.foreground, windows);
        EXPECT_EQ(active.valid, c.valid);
        // For an invalid result only the flag is checked; the rectangle has no promised content.
        if (c.valid) {
            EXPECT_EQ(active.rect, c.rect);
        }
    }
}

}  // namespace
}  // namespace brivanta::capture
