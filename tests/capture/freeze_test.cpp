/*
 * Covers three decisions around freezing the screen: whether a first-surface failure ends the run,
 * whether a run mode uses the surface, and whether two frozen layouts are the same. All three are
 * plain functions of their arguments, so the tests feed them values and need no window.
 */
#include <gtest/gtest.h>

#include <utility>

#include "capture/freeze.hpp"

namespace brivanta::capture {
namespace {

TEST(FirstSurfaceTriage, OnlyTheSelfTestAndAStoppedStandbyEndTheRun) {
    const auto plain = core::Error::internal("快速首屏超时");
    // Without a failure there is nothing to report, even in strict mode.
    EXPECT_FALSE(triage_first_surface_failure(std::nullopt, true));
    EXPECT_FALSE(triage_first_surface_failure(plain, false));
    const auto strict = triage_first_surface_failure(plain, true);
    ASSERT_TRUE(strict);
    EXPECT_EQ(strict->message().zh, "快速首屏超时");
    // A cancelled standby ends the run although strict is false, and comes back still recognisable
    // as a cancellation.
    const auto stopped = triage_first_surface_failure(standby_cancelled(), false);
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(is_standby_cancelled(*stopped));
}

TEST(SurfaceMode, PlainProbeAndSurfaceSelfTestUnlessSwitchedOff) {
    EXPECT_TRUE(surface_mode_for(CaptureRunMode::Normal, std::nullopt));
    EXPECT_TRUE(surface_mode_for(CaptureRunMode::StartupProbe, "1"));
    // The comparison is exact: "0" with a trailing space does not switch the surface off.
    EXPECT_TRUE(surface_mode_for(CaptureRunMode::StartupSurfaceSmoke, "0 "));
    EXPECT_FALSE(surface_mode_for(CaptureRunMode::Normal, "0"));
    EXPECT_FALSE(surface_mode_for(CaptureRunMode::RotationSmoke, std::nullopt));
}

TEST(FrozenLayout, TheReadBackMustDescribeTheShownDesktopScreenForScreen) {
    // The desktop is the box around both screens: 1920 + 1920 = 3840 wide, and as tall as the
    // taller screen, 1200.
    const FrozenLayout shown{{-1920, 0, 3840, 1200}, {{-1920, 0, 1920, 1080}, {0, 0, 1920, 1200}}, 1};
    struct Case {
        const char* name;
        void (*change)(FrozenLayout&);
        bool same;
    };
    const Case cases[] = {
        {"identical", [](FrozenLayout&) {}, true},
        {"one pixel taller second screen", [](FrozenLayout& l) { l.screens[1].height = 1201; }, false},
        {"screens swapped", [](FrozenLayout& l) { std::swap(l.screens[0], l.screens[1]); }, false},
        // The routine that walks the lists stops at the shorter one; a missing screen still differs.
        {"second screen missing", [](FrozenLayout& l) { l.screens.pop_back(); }, false},
        {"another current screen", [](FrozenLayout& l) { l.current_screen = 0; }, false},
        {"desktop moved", [](FrozenLayout& l) { l.desktop.x = -1919; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes its own copy, so shown stays the fixed reference.
        auto read_back = shown;
        c.change(read_back);
        EXPECT_EQ(same_frozen_layout(shown, read_back), c.same);
    }
}

}  // namespace
}  // namespace brivanta::capture
