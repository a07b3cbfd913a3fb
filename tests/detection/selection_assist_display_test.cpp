#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "detection/selection_assist.hpp"
#include "platform/process.hpp"

namespace brivanta::detection {
namespace {

using platform::Process;

// A plain X client (xmessage: a titled top-level window with a pid) at a position.
platform::SpawnOptions message_window(const std::string& title, const std::string& geometry) {
    return {"/usr/bin/xmessage", {"-title", title, "-geometry", geometry, title}, {}};
}

const WindowTarget* find(const std::vector<WindowTarget>& targets, const std::string& title) {
    for (const auto& t : targets)
        if (t.title == title) return &t;
    return nullptr;
}

TEST(WindowTargetsDisplay, ListsOtherProgramsTopMostFirstWithTheirFrames) {
    auto lower_process = Process::spawn(message_window("Lumetra lower", "300x200+100+100"));
    ASSERT_TRUE(lower_process);
    auto& lower = *lower_process;
    const core::DesktopRect desktop{0, 0, 1280, 1024};
    std::vector<WindowTarget> targets;
    // The upper window starts only once the lower one is mapped, so a slow start cannot stack
    // them the other way.
    for (int i = 0; i < 200 && !find(targets, "Lumetra lower"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        targets = list_window_targets(platform::window_system(), desktop);
    }
    auto upper_process = Process::spawn(message_window("Lumetra upper", "300x200+200+150"));
    ASSERT_TRUE(upper_process);
    auto& upper = *upper_process;

    for (int i = 0; i < 200; ++i) {
        targets = list_window_targets(platform::window_system(), desktop);
        if (find(targets, "Lumetra lower") && find(targets, "Lumetra upper")) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    const WindowTarget* top = find(targets, "Lumetra upper");
    const WindowTarget* bottom = find(targets, "Lumetra lower");
    ASSERT_TRUE(top && bottom);
    EXPECT_LT(top - targets.data(), bottom - targets.data());
    EXPECT_EQ(top->process_id, static_cast<std::uint32_t>(upper.pid()));
    EXPECT_NE(top->thread_id, 0u);
    EXPECT_NE(top->thread_id, bottom->thread_id);  // two clients, two stand-ins

    // The window manager's frame is part of the target: it holds the client area.
    const auto& r = top->rect;
    EXPECT_GE(r.width, 300);
    EXPECT_GE(r.height, 200);
    EXPECT_EQ(top->window_rect.right - top->window_rect.left, r.width);

    // Where they overlap the upper one wins; where only the lower one is, it does.
    const core::Point<std::int32_t> both{r.x + 10, r.y + 10};
    EXPECT_EQ(window_target_at(targets, both)->title, "Lumetra upper");
    const core::Point<std::int32_t> lower_only{bottom->rect.x + 5, bottom->rect.y + 5};
    EXPECT_EQ(window_target_at(targets, lower_only)->title, "Lumetra lower");

    ASSERT_TRUE(upper.kill(SIGKILL));
    ASSERT_TRUE(lower.kill(SIGKILL));
    (void)upper.wait(5000);
    (void)lower.wait(5000);
}

}  // namespace
}  // namespace brivanta::detection
