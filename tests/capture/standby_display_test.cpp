#include <gtest/gtest.h>

#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "capture/standby_channel.hpp"
#include "capture/standby_controller.hpp"
#include "core/time.hpp"
#include "platform/message_window.hpp"
#include "platform/peer_socket.hpp"
#include "platform/process.hpp"
#include "platform/shared_block.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::capture {
namespace {

constexpr std::uint64_t kInstanceToken = 0x77;
constexpr std::int64_t kStandbyToken = 12345;

std::filesystem::path studio_program() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-studio";
}

bool can_run_as_another_user() { return ::geteuid() == 0 && std::filesystem::exists("/usr/bin/setpriv"); }

// Runs `program arguments…` as the unprivileged user nobody and gives its exit status.
int run_as_nobody(const std::filesystem::path& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program.string()});
    auto child = platform::Process::spawn({"/usr/bin/setpriv", arguments, {}});
    if (!child) return -1;
    auto status = child->wait(std::nullopt);
    return status && *status ? **status : -1;
}

// The test process acts as the resident program: its window, its token, its pid.
struct Resident {
    platform::MessageWindow window;
    static Resident make() {
        auto window = platform::MessageWindow::create({"Brivanta.MVP.Window", "resident"});
        EXPECT_TRUE(window);
        EXPECT_TRUE(platform::window_system().set_window_property(window->id(), kResidentTokenProperty, kInstanceToken));
        return {std::move(*window)};
    }
    std::optional<platform::WindowMessage> wait_for(std::uint32_t message, int seconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            auto got = window.wait(200);
            if (got && *got && (*got)->message == message) return **got;
        }
        return std::nullopt;
    }
};

std::vector<std::string> folder_environment(const testing::TempDataDir& folder) {
    return {folder.environment_entry(), "XDG_RUNTIME_DIR=" + folder.path().string()};
}

// Ends a capture that shows its first surface the way a user does: Escape, pressed until the
// process ends (the surface may still be on its way to the screen). The exit status, or none.
std::optional<int> end_with_escape(platform::Process& capture) {
    for (int i = 0; i < 100; ++i) {
        (void)!std::system("xdotool key Escape");
        auto ended = capture.wait(100);
        if (ended && *ended) return **ended;
    }
    return std::nullopt;
}

// The standby's parked warm surface: the root's child with the Prewarmed property; 0 when none
// appeared within 3 seconds.
platform::NativeWindow parked_surface() {
    auto* connection = xcb_connect(nullptr, nullptr);
    const auto root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    platform::NativeWindow parked = 0;
    for (int attempt = 0; attempt < 300 && parked == 0; ++attempt) {
        auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
        const auto* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            if (platform::window_system().get_window_property(children[i], "Brivanta.StartupSurface.Prewarmed").value_or(0) == 1) {
                parked = children[i];
            }
        }
        std::free(tree);
        if (parked == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    xcb_disconnect(connection);
    return parked;
}

platform::Process start_standby(const testing::TempDataDir& folder, int resident_pid, std::uint64_t resident_window) {
    auto child = platform::Process::spawn({studio_program(),
                                           {"--capture-standby", std::to_string(resident_pid), std::to_string(resident_window),
                                            std::to_string(kStandbyToken), std::to_string(kInstanceToken)},
                                           folder_environment(folder)});
    EXPECT_TRUE(child);
    return std::move(*child);
}

// The harness publishes a request on the ready standby and hears "capture started"; a requester
// of another user cannot even open the channel, and the instance stays ready for us.
TEST(StandbyHarness, ReadyRequestAndCaptureStarted) {
    testing::TempDataDir folder;
    auto resident = Resident::make();
    auto standby = start_standby(folder, ::getpid(), resident.window.id());
    const auto ready = resident.wait_for(kStandbyReadyMessage);
    ASSERT_TRUE(ready) << "no ready notice";
    const StandbyIdentity identity{kInstanceToken, static_cast<std::uint64_t>(kStandbyToken), resident.window.id(),
                                   static_cast<std::uint32_t>(::getpid()), static_cast<std::uint32_t>(standby.pid())};
    EXPECT_EQ(ready->wparam, static_cast<std::uint64_t>(standby.pid()));
    const std::uint64_t standby_window = ready->lparam;
    const auto standby_native = static_cast<platform::NativeWindow>(standby_window);
    auto& windows = platform::window_system();
    EXPECT_EQ(*windows.get_window_property(standby_native, "Brivanta.Standby.Transport"), 1u);
    EXPECT_EQ(*windows.get_window_property(standby_native, "Brivanta.Standby.Token"), static_cast<std::uint64_t>(kStandbyToken));
    EXPECT_EQ(*windows.get_window_property(standby_native, "Brivanta.Standby.Ready"), 1u);
    EXPECT_EQ(*windows.get_window_property(standby_native, "Brivanta.Standby.MainThreadId"),
              static_cast<std::uint64_t>(standby.pid()));

    if (can_run_as_another_user()) {
        const int refused = run_as_nobody(testing::test_peer_path("standby_requester"),
                                          {std::to_string(::getpid()), std::to_string(standby.pid()),
                                           std::to_string(kInstanceToken), std::to_string(kStandbyToken),
                                           std::to_string(resident.window.id()), std::to_string(standby_window)});
        EXPECT_EQ(refused, 4) << "another user must not reach the channel";
    } else {
        std::fprintf(stderr, "skipped the other-user request: needs root and setpriv\n");
    }

    auto channel = open_standby_channel(identity);
    ASSERT_TRUE(channel) << channel.error().message().zh;
    EXPECT_EQ(load_state(channel->block()), static_cast<std::uint32_t>(StandbyState::Ready));
    const auto warm = parked_surface();
    EXPECT_NE(warm, 0u) << "the standby keeps a warm first surface";
    ASSERT_TRUE(publish_standby_request(*channel, identity, standby_window, {0, 0, core::qpc_now()}, true));
    EXPECT_TRUE(resident.wait_for(kCaptureStartedMessage)) << "no capture-started notice";
    // The warm surface shows the frozen desktop; Escape ends the capture and the process.
    for (int i = 0; i < 300 && warm != 0; ++i) {
        if (windows.get_window_property(warm, "Brivanta.StartupSurface.Ready").value_or(0) == 1) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(windows.get_window_property(warm, "Brivanta.StartupSurface.Ready").value_or(0), 1u)
        << "the request shows the warm surface";
    EXPECT_EQ(end_with_escape(standby), 0);
    // The instance's named objects went with it.
    for (const char* kind : {"metadata", "request", "foreground-complete"}) {
        const auto name = platform::shared_object_name(standby_object_name(identity, kind));
        EXPECT_FALSE(std::filesystem::exists("/dev/shm" + name)) << name;
    }
}

// WM_CLOSE to the standby window before any request: the waiting main thread wakes, sees the stop
// and the process ends quietly.
TEST(StandbyHarness, CloseBeforeTheRequestEndsQuietly) {
    testing::TempDataDir folder;
    auto resident = Resident::make();
    auto standby = start_standby(folder, ::getpid(), resident.window.id());
    const auto ready = resident.wait_for(kStandbyReadyMessage);
    ASSERT_TRUE(ready);
    ASSERT_TRUE(platform::window_system().post_window_message(static_cast<platform::NativeWindow>(ready->lparam),
                                                              platform::kWmClose, 0, 0));
    auto status = standby.wait(10'000);
    ASSERT_TRUE(status && *status) << "the standby did not end";
    EXPECT_EQ(**status, 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "diagnostics")) << "a stop is no failure";
}

// A waiting standby notices at once, without looking now and then, when its resident's window
// says it is closing or goes away: it ends quietly.
TEST(StandbyHarness, TheResidentWindowClosingOrGoneEndsTheWaitingStandby) {
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed);
        testing::TempDataDir folder;
        std::optional<Resident> resident(Resident::make());
        auto standby = start_standby(folder, ::getpid(), resident->window.id());
        ASSERT_TRUE(resident->wait_for(kStandbyReadyMessage));
        // Settled into its wait first: its last look at the window is behind it.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (destroyed) {
            resident.reset();
        } else {
            ASSERT_TRUE(platform::window_system().set_window_property(resident->window.id(), kResidentClosingProperty, 1));
        }
        auto status = standby.wait(10'000);
        ASSERT_TRUE(status && *status) << "the standby did not end";
        EXPECT_EQ(**status, 0);
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "diagnostics")) << "a stop is no failure";
    }
}

// A window that is not the resident's (another class, or a resident that is closing) ends the
// standby at once with success, and nothing is recorded.
TEST(StandbyHarness, NotTheResidentWindowEndsQuietly) {
    testing::TempDataDir folder;
    auto other = platform::MessageWindow::create({"Some.Other.Window", "other"});
    ASSERT_TRUE(other);
    ASSERT_TRUE(platform::window_system().set_window_property(other->id(), kResidentTokenProperty, kInstanceToken));
    auto closing = Resident::make();
    ASSERT_TRUE(platform::window_system().set_window_property(closing.window.id(), kResidentClosingProperty, 1));
    for (const auto window : {other->id(), closing.window.id()}) {
        auto standby = start_standby(folder, ::getpid(), window);
        auto status = standby.wait(10'000);
        ASSERT_TRUE(status && *status);
        EXPECT_EQ(**status, 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "diagnostics"));
}

// A capture started directly tells the resident program itself.
TEST(StandbyHarness, DirectCaptureTellsTheResident) {
    testing::TempDataDir folder;
    auto resident = Resident::make();
    auto capture = platform::Process::spawn({studio_program(), {}, folder_environment(folder)});
    ASSERT_TRUE(capture);
    const auto started = resident.wait_for(kCaptureStartedMessage);
    ASSERT_TRUE(started) << "no capture-started notice";
    EXPECT_EQ(started->wparam, static_cast<std::uint64_t>(capture->pid()));
    EXPECT_EQ(end_with_escape(*capture), 0) << "Escape on the first surface cancels the capture";
}

// Killing the resident ends a waiting standby quietly, with status 0.
TEST(StandbyHarness, ResidentEndingStopsTheStandbyWithSuccess) {
    testing::TempDataDir folder;
    const auto ids = folder.path() / "resident.txt";
    const auto ready = folder.path() / "ready.txt";
    auto resident = platform::Process::spawn({testing::test_peer_path("fake_resident"),
                                              {ids.string(), ready.string(), std::to_string(kInstanceToken)}, {}});
    ASSERT_TRUE(resident);
    for (int i = 0; i < 500 && !std::filesystem::exists(ids); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    int resident_pid = 0;
    std::uint64_t resident_window = 0;
    std::ifstream(ids) >> resident_pid >> resident_window;
    ASSERT_GT(resident_window, 0u);
    auto standby = start_standby(folder, resident_pid, resident_window);
    for (int i = 0; i < 1500 && !std::filesystem::exists(ready); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(ready)) << "the standby never reported ready";
    ASSERT_TRUE(resident->kill());
    (void)resident->wait(std::nullopt);
    auto status = standby.wait(10'000);
    ASSERT_TRUE(status && *status) << "the standby did not end";
    EXPECT_EQ(**status, 0);
}

// The fallback transport takes its request only over the checked socket: a sender of our uid
// once the instance is ready; nothing before that, nothing from another user.
TEST(StandbyFallback, RequestAcceptedOnlyFromOurUserOnceReady) {
    testing::TempDataDir folder;
    auto resident = Resident::make();
    std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
    const StandbyIdentity identity{kInstanceToken, 99, resident.window.id(), static_cast<std::uint32_t>(::getpid()),
                                   static_cast<std::uint32_t>(::getpid())};
    auto controller = StandbyController::spawn({identity, folder.path(), false, 0});
    ASSERT_TRUE(controller);
    auto ready = (*controller)->wait_ready();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->transport, StandbyTransport::WindowOnlyFallback);
    const auto socket = standby_socket_path(folder.path(), identity.standby_pid);
    const auto request = encode_fallback_request({1, 0, 500});

    auto early = platform::send_peer_message(socket, request, 3000);
    ASSERT_TRUE(early);
    EXPECT_EQ(*early, platform::kPeerRefused) << "before the ready notice";

    ASSERT_TRUE((*controller)->send({StandbyCommandKind::WarmupReport, {true, false}}));
    ASSERT_TRUE(resident.wait_for(kStandbyReadyMessage));
    if (can_run_as_another_user()) {
        std::filesystem::permissions(socket, std::filesystem::perms::all);
        EXPECT_EQ(run_as_nobody(testing::test_peer_path("fallback_sender"), {socket.string()}), 3);
    } else {
        std::fprintf(stderr, "skipped the other-user request: needs root and setpriv\n");
    }
    const auto invalid = encode_fallback_request({3, 0, 500});
    EXPECT_EQ(*platform::send_peer_message(socket, invalid, 3000), platform::kPeerRefused);
    EXPECT_FALSE((*controller)->take_fallback_request());

    auto accepted = platform::send_peer_message(socket, request, 3000);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(*accepted, platform::kPeerAccepted);
    const auto taken = (*controller)->take_fallback_request();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->request_mode, 1u);
    EXPECT_EQ(taken->request_qpc, 500);
    // One request per instance.
    EXPECT_EQ(*platform::send_peer_message(socket, request, 3000), platform::kPeerRefused);
    EXPECT_TRUE((*controller)->finish());
}

}  // namespace
}  // namespace brivanta::capture
