#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include "platform/process.hpp"
#include "platform/screen_grab.hpp"
#include "platform/foreground_window.hpp"
#include "platform/window_attributes.hpp"
#include "platform/window_mirror.hpp"
#include "platform/window_system.hpp"

namespace brivanta::platform {
namespace {

// A plain X client of another process, found by its title once it is shown.
struct Client {
    Process process;
    TopLevelWindow window;
};

std::optional<Client> start_xmessage(const std::string& title, const std::string& geometry, const std::string& text) {
    auto process = Process::spawn({"/usr/bin/xmessage", {"-title", title, "-geometry", geometry, text}, {}});
    EXPECT_TRUE(process);
    if (!process) return std::nullopt;
    for (int i = 0; i < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        auto windows = window_system().top_level_windows();
        if (!windows) continue;
        for (const auto& w : *windows) {
            if (w.title == title && w.visible) return Client{std::move(*process), w};
        }
    }
    return std::nullopt;
}

void stop(Client& client) {
    (void)client.process.kill(SIGKILL);
    (void)client.process.wait(5000);
}

TEST(WindowMirror, ReadsTheWindowEvenWhereAnotherCoversIt) {
    auto source = start_xmessage("Lumetra mirror source", "400x200+100+120", "mirror me");
    ASSERT_TRUE(source);
    const PhysicalRect client = source->window.rect;

    auto state = query_window_source(source->window.id);
    ASSERT_TRUE(state) << state.error().message().en;
    EXPECT_TRUE(state->exists);
    EXPECT_EQ(state->pid, source->process.pid());
    EXPECT_NE(state->client_id, 0u);
    EXPECT_EQ(state->client_rect, client);
    EXPECT_FALSE(state->minimized);
    EXPECT_FALSE(state->withdrawn);
    // The window manager's frame surrounds the window.
    EXPECT_LE(state->frame_rect.x, client.x);
    EXPECT_LE(state->frame_rect.y, client.y);
    EXPECT_GE(state->frame_rect.width, client.width);

    auto mirror = WindowMirror::open(source->window.id);
    ASSERT_TRUE(mirror) << mirror.error().message().en;
    EXPECT_TRUE(mirror->take_damage()) << "the first call counts as changed";
    const PhysicalRect area{5, 7, client.width - 20, client.height - 10};
    auto first = mirror->read(area);
    ASSERT_TRUE(first) << first.error().message().en;
    ASSERT_EQ(first->width, static_cast<std::uint32_t>(area.width));

    // Unobscured, the mirror shows what the screen shows at that place.
    auto screen = snapshot_screen_rect({client.x + area.x, client.y + area.y, area.width, area.height});
    ASSERT_TRUE(screen);
    std::size_t differing = 0;
    for (std::uint32_t y = 0; y < first->height; ++y) {
        const std::uint8_t* row = (*screen)->row(y);
        for (std::uint32_t x = 0; x < first->width; ++x) {
            const std::uint8_t* m = &first->pixels[(static_cast<std::size_t>(y) * first->width + x) * 4];
            if (m[0] != row[x * 4] || m[1] != row[x * 4 + 1] || m[2] != row[x * 4 + 2]) ++differing;
        }
    }
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(first->pixels[3], 255);

    // Covered by another window, the mirror still reads the source's own pixels.
    auto cover = start_xmessage("Lumetra mirror cover", "300x150+150+150", "on top of it");
    ASSERT_TRUE(cover);
    auto second = mirror->read(area);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pixels, first->pixels);

    EXPECT_FALSE(mirror->read({0, 0, client.width + 1, 10})) << "outside the window";
    stop(*cover);
    stop(*source);
    for (int i = 0; i < 100; ++i) {
        auto gone = query_window_source(source->window.id);
        ASSERT_TRUE(gone);
        if (!gone->exists) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the closed window still reads as existing";
}

// The mirror's change descriptor wakes a waiting loop when the window draws: after the notices
// were taken it turns readable again once the window changes, and the next call says so.
TEST(WindowMirror, ItsDescriptorWakesWhenTheWindowDraws) {
    auto source = start_xmessage("Lumetra mirror wake", "300x120+80+90", "wake me");
    ASSERT_TRUE(source);
    auto mirror = WindowMirror::open(source->window.id);
    ASSERT_TRUE(mirror) << mirror.error().message().en;
    const int descriptor = mirror->change_descriptor();
    ASSERT_GE(descriptor, 0) << "the display has Damage";
    EXPECT_TRUE(mirror->take_damage());

    // A larger window is drawn anew.
    auto resize = Process::spawn({"/usr/bin/xdotool",
                                  {"windowsize", std::to_string(source->window.id), "360", "160"}, {}});
    ASSERT_TRUE(resize);
    auto resized = resize->wait(10'000);
    ASSERT_TRUE(resized && *resized);
    pollfd wake{descriptor, POLLIN, 0};
    bool changed = false;
    // Bounded by the wait, not timed: each wake is asked whether it was a change.
    for (int i = 0; i < 50 && !changed; ++i) {
        if (::poll(&wake, 1, 200) > 0) changed = mirror->take_damage();
    }
    EXPECT_TRUE(changed);
    stop(*source);
}

}  // namespace
}  // namespace brivanta::platform

namespace brivanta::platform {
namespace {

bool wait_for_state(NativeWindow window, bool minimized) {
    for (int i = 0; i < 200; ++i) {
        auto state = query_window_source(window);
        if (state && state->exists && state->minimized == minimized) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// "Restore source": a minimised window (WM_STATE Iconic) comes back and gets the focus.
TEST(WindowActivation, RestoresAMinimisedWindowAndBringsItForward) {
    auto client = start_xmessage("Lumetra activation", "240x80+120+120", "activate");
    ASSERT_TRUE(client);
    const NativeWindow window = client->window.id;
    auto minimise = Process::spawn({"/usr/bin/xdotool", {"windowminimize", std::to_string(window)}, {}});
    ASSERT_TRUE(minimise);
    (void)minimise->wait(10'000);
    ASSERT_TRUE(wait_for_state(window, true));

    ASSERT_TRUE(activate_window(window, true));
    EXPECT_TRUE(wait_for_state(window, false));
    bool active = false;
    for (int i = 0; i < 200 && !active; ++i) {
        auto foreground = foreground_window();
        active = foreground && *foreground == window;
        if (!active) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(active);
    stop(*client);
}

}  // namespace
}  // namespace brivanta::platform
