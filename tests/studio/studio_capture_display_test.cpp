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

#include "support/temp_data_dir.hpp"

extern char** environ;

// The whole road of one capture under Xvfb with openbox: lumetra-studio freezes the desktop and
// shows the first surface, which takes a drag; a second instance leaves at once while the session
// is held; the run ends on the surface and leaves nothing behind on the server or in /dev/shm.
namespace brivanta::studio {
namespace {

using namespace std::chrono_literals;

std::filesystem::path studio_program() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-studio";
}

std::string shell(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), got);
    ::pclose(pipe);
    return out;
}

// One lumetra-studio process with its data and runtime folders in `folder`; standard error and
// standard output go to files there.
class Studio {
public:
    Studio(const std::filesystem::path& folder, const std::string& name, std::vector<std::string> args = {},
           std::vector<std::string> env_text = {})
        : log_(folder / (name + ".log")), out_(folder / (name + ".out")) {
        const std::string program = studio_program().string();
        env_text.push_back("BRIVANTA_DATA_DIR=" + folder.string());
        env_text.push_back("XDG_RUNTIME_DIR=" + folder.string());
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "BRIVANTA_", 9) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env_text.emplace_back(*e);
        }
        std::vector<char*> env;
        for (auto& text : env_text) env.push_back(text.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Studio() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status, or none when the process still runs after `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!status_) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            } else if (std::chrono::steady_clock::now() >= deadline) {
                break;
            } else {
                std::this_thread::sleep_for(10ms);
            }
        }
        return status_;
    }
    pid_t pid() const { return pid_; }
    std::string errors() const { return shell("cat '" + log_.string() + "'"); }
    std::string output() const { return shell("cat '" + out_.string() + "'"); }

private:
    std::filesystem::path log_, out_;
    pid_t pid_ = -1;
    std::optional<int> status_;
};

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

// The ready first surface among the root's children, found by its title and its ready property
// the way xwininfo and xprop show them; empty after 5 seconds.
std::string find_ready_surface() {
    for (int i = 0; i < 500; ++i) {
        const std::string ids = shell("xwininfo -root -children 2>/dev/null | awk '/快速框选/ {print $1}'");
        std::size_t start = 0;
        while (start < ids.size()) {
            const auto end = ids.find('\n', start);
            const std::string id = ids.substr(start, end - start);
            start = end == std::string::npos ? ids.size() : end + 1;
            if (!id.empty() && shell("xprop -id " + id + " Brivanta.StartupSurface.Ready").find("= 1") != std::string::npos) {
                return id;
            }
        }
        std::this_thread::sleep_for(10ms);
    }
    return {};
}

std::string property(const std::string& window, const char* name) {
    std::string line = shell("xprop -id " + window + " " + name);
    const auto equals = line.find("= ");
    return equals == std::string::npos ? std::string() : line.substr(equals + 2, line.find('\n') - equals - 2);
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
    // Esc cancels; a middle click on the selection is an early finishing action, the hand-over
    // point this program cannot pass yet ("not built", status 2).
    const Case cases[] = {{"escape", "key Escape", 0}, {"finishing action", "mousemove 300 250 click 2", 2}};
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

        shell("xdotool mousemove 120 140 mousedown 1 mousemove 200 200 mousemove 480 360 mouseup 1");
        // Each corner is ((x << 16) | y) + 1 as a 64-bit value in two CARDINAL words, low first,
        // read the way xprop shows them.
        const auto corner = [](std::uint32_t x, std::uint32_t y) { return std::to_string(((x << 16) | y) + 1) + ", 0"; };
        std::string rb;
        for (int i = 0; i < 300 && rb != corner(480, 360); ++i) {
            rb = property(surface, "Brivanta.StartupSurface.CropRB");
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_EQ(property(surface, "Brivanta.StartupSurface.CropLT"), corner(120, 140));
        EXPECT_EQ(rb, corner(480, 360));

        shell(std::string("xdotool ") + test.ending);
        EXPECT_EQ(studio.wait(5s), test.status) << studio.errors();
        if (test.status == 2) {
            EXPECT_NE(studio.errors().find("尚未构建"), std::string::npos) << studio.errors();
        }

        EXPECT_TRUE(shell("xprop -id " + surface + " 2>&1").find("BadWindow") != std::string::npos)
            << "the surface window is gone";
        EXPECT_EQ(server_windows_and_pixmaps(c), before) << "windows and pixmaps of the server";
        EXPECT_TRUE(shm_names_of(studio.pid()).empty());
    }
}

// The start-up self-tests on a real display: the surface smoke's cases, and the probe, which
// reaches the hand-over and prints its exit check. Without a capture window a run in these modes
// ends at the hand-over with "not built" (status 2) and gives the session back.
TEST(StudioCaptureDisplay, StartupSelfTestsRunAsFarAsTheCaptureWindow) {
    struct Case {
        const char* option;
        const char* qa_case;
        int status;
        const char* line;  // a text standard output must hold
    };
    const Case cases[] = {
        {"--startup-surface-smoke", "ddb-readback", 0, R"("phase":"startup_device_ddb_fixture_complete")"},
        {"--startup-surface-smoke", "native", 0, R"("phase":"startup_surface_native_complete")"},
        {"--startup-surface-smoke", "", 2, ""},
        {"--startup-probe", "", 2,
         R"("ready_verified":false,"input_cancel_requested":false,"capture_mutex_released":true,"ok":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.qa_case);
        testing::TempDataDir folder;
        std::vector<std::string> env;
        if (*c.qa_case != '\0') env.push_back(std::string("BRIVANTA_SURFACE_QA_CASE=") + c.qa_case);
        Studio studio(folder.path(), "run", {c.option}, env);
        EXPECT_EQ(studio.wait(20s), c.status) << studio.errors();
        EXPECT_NE(studio.output().find(c.line), std::string::npos) << studio.output();
        if (c.status == 2) {
            EXPECT_NE(studio.errors().find("截图窗口尚未构建"), std::string::npos) << studio.errors();
        }
        EXPECT_EQ(shell("xwininfo -root -children | grep -c 快速框选"), "0\n") << "no surface left on screen";
    }
}

}  // namespace
}  // namespace brivanta::studio
