/*
 * Tests the check that a window chosen earlier is still the same window in the same place. Each
 * test freezes a target from a standard window, changes either that target or the live list, and
 * compares the outcome as text. The target's own identity, the window's presence and owner, and
 * its position each have their own error, and a failed listing keeps the error it came with.
 */
#include <gtest/gtest.h>

#include <string>

#include "detection/source_window.hpp"
#include "fake_window_system.hpp"

namespace brivanta::detection {
namespace {

constexpr std::uint32_t kOwnProcess = 4242;
constexpr core::DesktopRect kDesktop{-1920, 40, 3840, 1080};

// The outer rectangle is larger than the inner one, and the target is placed by the outer: screen
// (96, 170) becomes canvas (2016, 130), size 648 by 514.
platform::TopLevelWindow live_window() {
    platform::TopLevelWindow w;
    w.id = 0x400001;
    w.rect = {100, 200, 640, 480};
    w.outer_rect = {96, 170, 648, 514};
    w.title = "Editor";
    w.pid = 77;
    w.client_id = 0x400000;
    w.visible = true;
    return w;
}

// Built by the same reader that makes real targets, so its fields agree with what a live window
// yields. If the reader's filters skipped the window, at(0) would throw instead of handing back an
// empty target.
WindowTarget frozen_target() {
    std::vector<WindowTarget> list;
    read_window_target(live_window(), kDesktop, kOwnProcess, list);
    return list.at(0);
}

// Turns success into "ok" and failure into its Chinese message, so one comparison covers both and
// a mismatch prints the text.
std::string check(testing::FakeWindowSystem& windows, const WindowTarget& target) {
    const auto result = verify_control_source_window(windows, kDesktop, target, kOwnProcess);
    return result ? "ok" : result.error().message().zh;
}

TEST(SourceWindow, UnchangedWindowPasses) {
    testing::FakeWindowSystem windows;
    windows.windows = {live_window()};
    EXPECT_EQ(check(windows, frozen_target()), "ok");
}

TEST(SourceWindow, TargetsWithoutAValidIdentityAreRefused) {
    struct Case {
        const char* name;
        void (*change)(WindowTarget&);
    };
    // The rectangle case puts x at 3840 - 648 + 1 = 3193, so the right edge is 3841, one past the
    // canvas width.
    const Case cases[] = {
        {"no process", [](WindowTarget& t) { t.process_id = 0; }},
        {"own process", [](WindowTarget& t) { t.process_id = kOwnProcess; }},
        {"no client", [](WindowTarget& t) { t.thread_id = 0; }},
        {"no window", [](WindowTarget& t) { t.window = 0; }},
        {"rect past the desktop", [](WindowTarget& t) { t.rect.x = 3840 - t.rect.width + 1; }},
        {"empty rect", [](WindowTarget& t) { t.rect.height = 0; }},
    };
    testing::FakeWindowSystem windows;
    // The live window stays unchanged, so each refusal comes from the target alone.
    windows.windows = {live_window()};
    for (const auto& c : cases) {
        WindowTarget target = frozen_target();
        c.change(target);
        EXPECT_EQ(check(windows, target), kSourceIdentityInvalidText) << c.name;
    }
}

TEST(SourceWindow, GoneReplacedOrMovedWindowsAreTold) {
    struct Case {
        const char* name;
        void (*change)(std::vector<platform::TopLevelWindow>&);
        std::string_view expected;
    };
    // A window with the same id but another process or client counts as gone, not moved. The
    // shadow case leaves the outer rectangle alone and changes only the visible frame, which is
    // enough to shift the target's canvas rectangle.
    const Case cases[] = {
        {"destroyed", [](auto& ws) { ws.clear(); }, kSourceGoneText},
        {"minimised", [](auto& ws) { ws[0].visible = false; }, kSourceGoneText},
        {"another process", [](auto& ws) { ws[0].pid = 78; }, kSourceGoneText},
        {"another client", [](auto& ws) { ws[0].client_id = 0x600000; }, kSourceGoneText},
        {"moved one pixel", [](auto& ws) { ws[0].outer_rect.x += 1; }, kSourceMovedText},
        {"shadow appeared", [](auto& ws) { ws[0].visible_frame = platform::PhysicalRect{110, 210, 600, 400}; },
         kSourceMovedText},
    };
    for (const auto& c : cases) {
        testing::FakeWindowSystem windows;
        windows.windows = {live_window()};
        c.change(windows.windows);
        EXPECT_EQ(check(windows, frozen_target()), c.expected) << c.name;
    }
}

TEST(SourceWindow, AFailedListingIsReturnedAsItsOwnError) {
    testing::FakeWindowSystem windows;
    // The list is empty too, yet the expected text is the listing's own error and not the one for
    // a window that is gone.
    windows.fail = true;
    EXPECT_EQ(check(windows, frozen_target()), "X 服务器无响应");
}

}  // namespace
}  // namespace brivanta::detection
