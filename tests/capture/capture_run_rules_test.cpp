/*
 * Checks two rules that a capture run applies before it shows anything: the rectangle of the
 * active window, and the quick action that is in force. Both are called as plain functions on
 * values built here, so no display, session or settings file is involved. For the action, a recipe
 * decoded from the request comes first, then the stored capture action, then a built-in default.
 * In the last two the request's flags decide the source.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "capture/capture_run.hpp"
#include "settings/quick_action.hpp"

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
    // Each window stands for one outcome: an outer rectangle that is used as it is, a visible
    // frame that replaces it, a hidden window, and one of zero width. The last two are listed but
    // must not yield a rectangle.
    const std::vector<platform::TopLevelWindow> windows = {
        // Decorated by the window manager: a title bar of 30 and borders of 4 around the client.
        window(0x400001, {104, 230, 800, 600}, {100, 200, 808, 634}),
        // Client-side decorated: a 24-pixel shadow drawn inside its client area.
        window(0x600002, {-300, 50, 548, 448}, {-300, 50, 548, 448}, platform::PhysicalRect{-276, 74, 500, 400}),
        window(0x800003, {10, 10, 300, 200}, {10, 10, 300, 200}, std::nullopt, false),
        window(0xa00004, {10, 10, 0, 200}, {10, 10, 0, 200}),
    };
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
        if (c.valid) {
            EXPECT_EQ(active.rect, c.rect);
        }
    }
}

// unused
TEST(EffectiveQuickAction, TheStoredCaptureActionKeepsItsStepsUnderTheFlagsSource) {
    using settings::QuickActionRecipe;
    // Its source 4 cannot come from the request flags, which give 0, 2 or 3 in this table, so the
    // first case shows that a decoded recipe is passed through unaltered.
    const QuickActionRecipe decoded{false, true, 4, {2, 0, 0}};
    // The stored action: copy (1) then save (2), its history flag on, asking for the last region.
    const auto capture_in = [](std::vector<settings::QuickAction>& list) -> settings::QuickAction& {
        // The search result is used without a check, so the default actions must contain one with
        // the id "capture".
        return *std::ranges::find(list, std::string("capture"), &settings::QuickAction::id);
    };
    // The stored recipe asks for source 1, which no case expects back. That makes it visible that
    // the source is replaced while the steps and the history flag are kept.
    auto stored = settings::default_quick_actions();
    capture_in(stored).recipe = QuickActionRecipe{false, true, 1, {1, 2, 0}};
    // Copied after the recipe is set, so the two lists differ in the enabled flag alone.
    auto disabled = stored;
    capture_in(disabled).enabled = false;
    struct Case {
        const char* name;
        CaptureRunRequest request;
        std::optional<QuickActionRecipe> decoded;
        std::optional<std::vector<settings::QuickAction>> stored;
        std::optional<QuickActionRecipe> expected;
    };
    // With both flags set, all screens win over the screen: source 3, not 2. A disabled action
    // counts like a missing one: its second step and its history flag are gone, leaving {1, 0, 0}
    // and false, though the request still picks the source. A self-test without a code gets no
    // action even when one is stored.
    const Case cases[] = {
        {"decoded, unchanged", {}, decoded, stored, decoded},
        {"self-test without a code", {false, false, CaptureRunMode::StartupProbe, 0}, std::nullopt, stored, std::nullopt},
        {"stored, region", {}, std::nullopt, stored, QuickActionRecipe{true, true, 0, {1, 2, 0}}},
        {"stored, all screens", {true, true, CaptureRunMode::Normal, 0}, std::nullopt, stored,
         QuickActionRecipe{true, true, 3, {1, 2, 0}}},
        {"stored but disabled, screen", {true, false, CaptureRunMode::Normal, 0}, std::nullopt, disabled,
         QuickActionRecipe{true, false, 2, {1, 0, 0}}},
        {"no data directory", {}, std::nullopt, std::nullopt, QuickActionRecipe{true, false, 0, {1, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(effective_quick_action(c.request, c.decoded, c.stored), c.expected);
    }
}

}  // namespace
}  // namespace brivanta::capture
