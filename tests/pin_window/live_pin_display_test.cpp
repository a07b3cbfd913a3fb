#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sstream>
#include <thread>

#include "pin_window/live/live_pin_snapshot.hpp"
#include "platform/process.hpp"
#include "platform/screen_grab.hpp"
#include "platform/window_system.hpp"

namespace brivanta::pin_window {
namespace {

TEST(LivePinOnX11, MirrorsAnotherProgramsWindow) {
    auto client = platform::Process::spawn(
        {"/usr/bin/xmessage", {"-title", "Lumetra live source", "-geometry", "360x180+200+160", "live pin"}, {}});
    ASSERT_TRUE(client);
    std::optional<platform::TopLevelWindow> found;
    for (int i = 0; i < 200 && !found; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (auto windows = platform::window_system().top_level_windows()) {
            for (const auto& w : *windows) {
                if (w.title == "Lumetra live source" && w.visible) found = w;
            }
        }
    }
    ASSERT_TRUE(found);
    const LivePinSource source{found->id, found->pid, found->client_id,
                               {found->rect.x, found->rect.y, static_cast<std::uint32_t>(found->rect.width),
                                static_cast<std::uint32_t>(found->rect.height)}};
    LiveWindowSystem& system = x11_live_window_system();
    const LiveSourceState state = system.query(source);
    EXPECT_EQ(state.status, LiveSourceStatus::visible);
    EXPECT_EQ(state.client_origin, (core::Point<std::int32_t>{found->rect.x, found->rect.y}));

    LivePinSource other_client = source;
    other_client.thread_id += 1;
    EXPECT_EQ(system.query(other_client).status, LiveSourceStatus::closed);

    // The final frame equals what the screen shows at the mirrored place.
    const DesktopRect content{12, 9, 100, 60};
    std::ostringstream errors;
    const LiveFrameResult frame = capture_live_window_frame(system, source, content, nullptr, errors);
    ASSERT_TRUE(frame.live) << errors.str();
    auto screen = platform::snapshot_screen_rect({found->rect.x + 12, found->rect.y + 9, 100, 60});
    ASSERT_TRUE(screen);
    for (std::uint32_t y = 0; y < 60; y += 7) {
        for (std::uint32_t x = 0; x < 100; x += 9) {
            const std::uint8_t* s = (*screen)->row(y) + x * 4;
            const std::uint8_t* m = &frame.image.pixels[(y * 100 + x) * 4];
            ASSERT_EQ(s[0], m[0]) << x << "," << y;
            ASSERT_EQ(s[1], m[1]) << x << "," << y;
            ASSERT_EQ(s[2], m[2]) << x << "," << y;
        }
    }

    ASSERT_TRUE(client->kill(SIGKILL));
    (void)client->wait(5000);
    for (int i = 0; i < 100 && system.query(source).status != LiveSourceStatus::closed; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(system.query(source).status, LiveSourceStatus::closed);
}

}  // namespace
}  // namespace brivanta::pin_window
