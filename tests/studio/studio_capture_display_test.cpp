#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "studio/studio_process.hpp"
#include "support/temp_data_dir.hpp"

// The whole road of one capture under Xvfb with openbox: lumetra-studio freezes the desktop and
// shows the first surface, then the capture window, which take a drag; a second instance leaves at
// once while the session is held; the run ends and leaves nothing behind on the server or in
// /dev/shm.
namespace brivanta::studio {
namespace {

using namespace std::chrono_literals;
using namespace display;

// Windows and pixmaps of every client of the server, as X-Resource counts them.
std::pair<std::uint32_t, std::uint32_t> server_windows_and_pixmaps(xcb_connection_t* c) {
    const auto atom = [c](const char* name) {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : 0;
        std::free(reply);
        return value;
    };
    const auto window_atom = atom("WINDOW"), pixmap_atom = atom("PIXMAP");
    std::uint32_t windows = 0, pixmaps = 0;
    auto* clients = xcb_res_query_clients_reply(c, xcb_res_query_clients(c), nullptr);
    for (auto it = xcb_res_query_clients_clients_iterator(clients); it.rem > 0; xcb_res_client_next(&it)) {
        auto* resources =
            xcb_res_query_client_resources_reply(c, xcb_res_query_client_resources(c, it.data->resource_base), nullptr);
        for (auto type = xcb_res_query_client_resources_types_iterator(resources); type.rem > 0; xcb_res_type_next(&type)) {
            if (type.data->resource_type == window_atom) windows += type.data->count;
            if (type.data->resource_type == pixmap_atom) pixmaps += type.data->count;
        }
        std::free(resources);
    }
    std::free(clients);
    return {windows, pixmaps};
}

std::vector<std::string> shm_names_of(pid_t pid) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
        const auto name = entry.path().filename().string();
        if (name.starts_with("lumetra.") && name.find(std::to_string(pid)) != std::string::npos) names.push_back(name);
    }
    return names;
}

TEST(StudioCaptureDisplay, TheFirstSurfaceTakesADragAndTheRunLeavesNothingBehind) {
    struct Case {
        const char* name;
        const char* ending;  // xdotool arguments that end the capture on the surface
        int status;
    };
    // Esc cancels; a middle click on the selection is an early finishing action (a pin), which the
    // capture window takes over; pins are not built here, so the window keeps the capture until
    // Esc ends it.
    const Case cases[] = {{"escape", "key Escape", 0},
                          {"finishing action", "mousemove 300 250 click 2 sleep 1 key Escape", 0}};
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                  &xcb_disconnect);
    xcb_connection_t* c = connection.get();
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        testing::TempDataDir folder;
        const auto before = server_windows_and_pixmaps(c);
        Studio studio(folder.path(), "first");
        const auto surface = find_ready_surface();
        ASSERT_FALSE(surface.empty()) << studio.errors();

        // A second capture while the session is held leaves at once, successfully.
        Studio second(folder.path(), "second");
        EXPECT_EQ(second.wait(3s), 0) << second.errors();

        // The drag lands on the first surface or, once it handed over, on the capture window
        // (the surface's own drag is the first-surface tests' matter).
        shell("xdotool mousemove 120 140 mousedown 1 mousemove 200 200 mousemove 480 360 mouseup 1");

        shell(std::string("xdotool ") + test.ending);
        EXPECT_EQ(studio.wait(5s), test.status) << studio.errors();

        EXPECT_TRUE(shell("xprop -id " + surface + " 2>&1").find("BadWindow") != std::string::npos)
            << "the surface window is gone";
        EXPECT_EQ(server_windows_and_pixmaps(c), before) << "windows and pixmaps of the server";
        EXPECT_TRUE(shm_names_of(studio.pid()).empty());
    }
}

// The start-up self-tests on a real display: the surface smoke's cases, and the probe, which
// accepts the capture window's second frame after the hand-over, cancels with Escape and checks
// that the session was given back. A surface smoke without a case runs one capture through the
// hand-over and checks that it reached the capture window and gave the session back.
TEST(StudioCaptureDisplay, StartupSelfTestsRunOnTheRealDisplay) {
    struct Case {
        const char* option;
        const char* qa_case;
        int status;
        std::vector<std::string> lines;  // texts standard output must hold
    };
    const Case cases[] = {
        {"--startup-surface-smoke", "ddb-readback", 0, {R"("phase":"startup_device_ddb_fixture_complete")"}},
        {"--startup-surface-smoke", "native", 0, {R"("phase":"startup_surface_native_complete")"}},
        {"--startup-surface-smoke", "", 0, {}},
        {"--startup-probe", "", 0,
         {R"({"phase":"startup_ready","pid":)", R"("screens":1,"width":1920,"height":1080,"scale":1.000,)",
          R"("present_method":"second_frame_dwm_flush","ok":true})",
          R"({"phase":"startup_input_cancel","method":"owned_escape","requested_ms":)",
          R"("ready_verified":true,"input_cancel_requested":true,"capture_mutex_released":true,"ok":true})"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.qa_case);
        testing::TempDataDir folder;
        std::vector<std::string> env;
        if (*c.qa_case != '\0') env.push_back(std::string("BRIVANTA_SURFACE_QA_CASE=") + c.qa_case);
        Studio studio(folder.path(), "run", {c.option}, env);
        EXPECT_EQ(studio.wait(20s), c.status) << studio.errors();
        for (const auto& line : c.lines) EXPECT_NE(studio.output().find(line), std::string::npos) << studio.output();
        EXPECT_EQ(shell("xwininfo -root -children | grep -c 快速框选"), "0\n") << "no surface left on screen";
    }
}

}  // namespace
}  // namespace brivanta::studio
