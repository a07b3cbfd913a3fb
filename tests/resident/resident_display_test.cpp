#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <ranges>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "core/environment.hpp"
#include "mailbox/mailbox_wire.hpp"
#include "mailbox/quick_toast_sender.hpp"
#include "platform/global_hotkeys.hpp"
#include "platform/message_window.hpp"
#include "platform/peer_socket.hpp"
#include "platform/runtime_dir.hpp"
#include "platform/window_lookup.hpp"
#include "platform/window_system.hpp"
#include "resident/close_resident.hpp"
#include "resident/mailbox.hpp"
#include "resident/resident_messages.hpp"
#include "support/temp_data_dir.hpp"

extern char** environ;

// The resident program under Xvfb with openbox and a tray host (trayer): one instance per display,
// the hand-over of a second start, `--exit`, the global hotkeys, the standby capture worker, the
// watch over the captures it starts, and the checked mailbox. Most cases run `lumetra` beside a
// stand-in `lumetra-studio` (a shell script that notes how it was started); the standby case runs
// the real one.
namespace brivanta::resident {
namespace {

using namespace std::chrono_literals;

std::filesystem::path build_dir() { return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path(); }

std::string shell(const std::string& command) {
    std::string out;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), got);
    ::pclose(pipe);
    return out;
}

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class Check>
bool eventually(Check check, std::chrono::milliseconds limit = 10s) {
    for (const auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
        if (check()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return check();
}

class Child {
public:
    Child(const std::filesystem::path& program, std::vector<std::string> args, std::vector<std::string> env_text,
          const std::filesystem::path& log) {
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "BRIVANTA_", 9) != 0) env_text.emplace_back(*e);
        }
        std::vector<char*> env;
        for (auto& text : env_text) env.push_back(text.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        std::string name = program.string();
        std::vector<char*> argv{name.data()};
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, name.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    Child(Child&& other) noexcept : pid_(std::exchange(other.pid_, -1)), status_(other.status_) {}
    ~Child() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    std::optional<int> wait(std::chrono::milliseconds limit) {
        eventually(
            [&] {
                int raw = 0;
                if (!status_ && ::waitpid(pid_, &raw, WNOHANG) == pid_) {
                    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                }
                return status_.has_value();
            },
            limit);
        return status_;
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// `lumetra` in a folder of its own beside a stand-in `lumetra-studio`, which appends one line per
// start to launches.log: its arguments and the request stamp it was given. As the standby worker
// it waits without ever getting ready; as a region capture it exits with STAND_IN_EXIT or sleeps
// STAND_IN_SLEEP seconds.
class ResidentFixture : public ::testing::Test {
protected:
    void SetUp() override { start_tray_host(); }

    void start_tray_host() {
        tray_.emplace("/usr/bin/trayer",
                      std::vector<std::string>{"--edge", "bottom", "--widthtype", "pixel", "--width", "200", "--height", "32"},
                      std::vector<std::string>{}, dir_.path() / "trayer.log");
        ASSERT_TRUE(eventually([] {
            const auto tray = platform::find_window_by_class("Trayer");
            return tray && tray->has_value();
        }));
        std::this_thread::sleep_for(300ms);  // the tray selection follows the window
    }

    std::filesystem::path stand_in_folder() {
        const auto folder = dir_.path() / "bin";
        std::filesystem::create_directories(folder);
        const auto lumetra = folder / "lumetra";
        std::error_code linked;
        std::filesystem::create_hard_link(build_dir() / "lumetra", lumetra, linked);
        if (linked) std::filesystem::copy_file(build_dir() / "lumetra", lumetra);
        const auto studio = folder / "lumetra-studio";
        std::ofstream(studio) << "#!/bin/sh\n"
                                 "echo \"$* qpc=${BRIVANTA_STARTUP_REQUEST_QPC:-none}\" >> \"$(dirname \"$0\")/launches.log\"\n"
                                 "case \"$1\" in\n"
                                 "  --capture-standby) exec sleep 60 ;;\n"
                                 "  --smoke) exit \"${STAND_IN_SMOKE_EXIT:-0}\" ;;\n"
                                 "  --region) [ -n \"$STAND_IN_EXIT\" ] && exit \"$STAND_IN_EXIT\"; exec sleep \"${STAND_IN_SLEEP:-0}\" ;;\n"
                                 "esac\n";
        std::filesystem::permissions(studio, std::filesystem::perms::owner_all);
        return folder;
    }

    std::vector<std::string> environment(std::vector<std::string> extra = {}) {
        extra.push_back(dir_.environment_entry());
        extra.push_back("BRIVANTA_QA_NO_RESIDENT_NOTIFY=1");
        return extra;
    }

    Child start(const std::filesystem::path& program, std::vector<std::string> args = {}, std::vector<std::string> extra = {}) {
        return Child(program, std::move(args), environment(std::move(extra)), dir_.path() / "lumetra.log");
    }

    // The first instance, ready once it wrote its hotkey report.
    Child start_resident(const std::filesystem::path& program, std::vector<std::string> extra = {}) {
        auto child = start(program, {}, std::move(extra));
        EXPECT_TRUE(eventually([&] { return std::filesystem::exists(status_file()); })) << log();
        return child;
    }

    std::filesystem::path status_file() const { return dir_.path() / "hotkey-status.ini"; }
    std::string log() const { return read_text(dir_.path() / "lumetra.log"); }
    std::vector<std::string> launches() const {
        std::vector<std::string> lines;
        std::ifstream in(dir_.path() / "bin" / "launches.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool launched(std::size_t count) const {
        return eventually([&] { return launches().size() >= count; });
    }

    testing::TempDataDir dir_{build_dir()};
    std::optional<Child> tray_;
};

TEST_F(ResidentFixture, OneInstanceTakesSecondStartsAndEndsOnExit) {
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    const auto window = platform::find_window_by_class("Brivanta.MVP.Window");
    ASSERT_TRUE(window && window->has_value());
    EXPECT_NE(platform::window_system().get_window_property(**window, "Brivanta.Resident.Token").value_or(0), 0u);
    EXPECT_NE(read_text(status_file()).find("ok=true\n"), std::string::npos);

    // A plain second start asks the first for a region capture and ends.
    auto second = start(lumetra);
    EXPECT_EQ(second.wait(10s), 0);
    ASSERT_TRUE(launched(1)) << log();
    EXPECT_TRUE(launches()[0].starts_with("--region ")) << launches()[0];
    EXPECT_EQ(launches()[0].find("qpc=none"), std::string::npos);

    // The autostart form ends quietly without asking anything.
    auto quiet = start(lumetra, {"--tray"});
    EXPECT_EQ(quiet.wait(10s), 0);
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(launches().size(), 1u);

    // "--exit" alone closes the running instance; "--exit --tray" is not an exit command.
    auto exit = start(lumetra, {"--exit"});
    EXPECT_EQ(exit.wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
    auto nothing_running = start(lumetra, {"--exit"});
    EXPECT_EQ(nothing_running.wait(10s), 0);
}

// `--exit` against a stand-in resident, this test's own window and mailbox: without a mailbox, or
// when the mailbox refuses, the close request is not taken (2); taken by a process that does not
// end, the wait runs out (1).
TEST(CloseRunningResident, StatusTwoWhenTheRequestIsNotTakenAndOneWhenTheResidentStays) {
    testing::TempDataDir dir;
    auto window = platform::MessageWindow::create({kResidentWindowClass, kResidentWindowTitle});
    ASSERT_TRUE(window);
    EXPECT_EQ(close_running_resident(dir.path(), 200ms), 2);

    auto mailbox = platform::PeerListener::listen(mailbox::resident_mailbox_path(dir.path()));
    ASSERT_TRUE(mailbox);
    std::vector<std::vector<std::uint8_t>> received;
    std::thread answering([&] {
        for (const auto answer : {platform::kPeerRefused, platform::kPeerAccepted}) {
            pollfd ready{mailbox->fd(), POLLIN, 0};
            if (::poll(&ready, 1, 10'000) != 1) return;
            auto message = mailbox->accept_one();
            if (!message || !message->has_value()) return;
            received.push_back((*message)->bytes);
            platform::reply_to_peer(**message, answer);
        }
    });
    EXPECT_EQ(close_running_resident(dir.path(), 200ms), 2);
    EXPECT_EQ(close_running_resident(dir.path(), 200ms), 1);
    answering.join();
    // Both times the close request itself.
    ASSERT_EQ(received.size(), 2u);
    for (const auto& bytes : received) EXPECT_EQ(bytes, encode_posted_message({kClose, 0, 0}));
}

// Pixels of the product mark's blue in a screenshot of the tray host's panel.
int tray_icon_pixels() {
    const auto panel = shell("xdotool search --onlyvisible --class trayer | head -n1");
    if (panel.empty()) return -1;
    const auto histogram = shell("import -window " + panel.substr(0, panel.find('\n')) +
                                 " png:- 2>/dev/null | convert png:- -format %c histogram:info:- 2>/dev/null | grep -i '#1F6FEB'");
    return histogram.empty() ? 0 : std::stoi(histogram);
}

TEST_F(ResidentFixture, TheTrayIconShowsInTheTrayHostWhileTheResidentRuns) {
    EXPECT_EQ(tray_icon_pixels(), 0);
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    // The mark's square fills most of the icon: at least 10 × 10 pixels of its blue.
    EXPECT_TRUE(eventually([] { return tray_icon_pixels() >= 100; })) << tray_icon_pixels();
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0);
    EXPECT_TRUE(eventually([] { return tray_icon_pixels() == 0; })) << tray_icon_pixels();
}

// A desktop without a tray: the resident says so once and runs on with its hotkeys; a tray host
// that starts later gets the icon.
class ResidentWithoutTrayFixture : public ResidentFixture {
protected:
    void SetUp() override {}
};

TEST_F(ResidentWithoutTrayFixture, WithoutATrayTheHotkeysWorkAndTheIconComesWithTheTray) {
    // Another program holds Ctrl+2: with no balloon to show it in, the start-up report of that
    // failure is a line on standard error; the welcome, which speaks of the tray icon, is left out.
    auto other = platform::GlobalHotkeys::open();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->register_hotkey(1, platform::kHotkeyControl, '2'));
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0", "BRIVANTA_LANGUAGE=en"});
    ASSERT_TRUE(eventually([&] { return log().find("No system tray was found") != std::string::npos; })) << log();
    EXPECT_NE(log().find("Lumetra：Failed to register"), std::string::npos) << log();
    EXPECT_EQ(log().find("Running in the tray"), std::string::npos) << log();
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    ASSERT_TRUE(launched(1)) << log();
    EXPECT_TRUE(launches()[0].starts_with("--region ")) << launches()[0];
    EXPECT_FALSE(resident.wait(0ms).has_value()) << log();

    start_tray_host();
    EXPECT_TRUE(eventually([] { return tray_icon_pixels() >= 100; })) << tray_icon_pixels() << log();
    // Said once, at the start.
    const auto said = log();
    EXPECT_EQ(said.find("No system tray was found"), said.rfind("No system tray was found")) << said;
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
}

TEST_F(ResidentFixture, HotkeysStartACaptureAndPinTheClipboard) {
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    ASSERT_TRUE(launched(1)) << log();
    EXPECT_TRUE(launches()[0].starts_with("--region ")) << launches()[0];
    // With Num Lock on the same combination still fires.
    ASSERT_EQ(std::system("xdotool key Num_Lock ctrl+2 Num_Lock"), 0);
    ASSERT_TRUE(launched(2)) << log();
    EXPECT_TRUE(launches()[1].starts_with("--pin-clipboard ")) << launches()[1];
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
}

// The colour at (x, y) of a window, as "#RRGGBB".
std::string window_pixel(platform::NativeWindow window, int x, int y) {
    const auto text = shell("import -window " + std::to_string(window) + " -crop 1x1+" + std::to_string(x) + "+" +
                            std::to_string(y) + " -depth 8 txt:- 2>/dev/null | tail -n1 | grep -o '#[0-9A-F]*'");
    return text.substr(0, text.find('\n'));
}

TEST_F(ResidentFixture, CtrlTwoPinsTheClipboardImageThroughTheStudio) {
    // 120 × 80 orange with a blue block in its top-left corner only.
    const auto png = dir_.path() / "copied.png";
    ASSERT_EQ(std::system(("convert -size 120x80 xc:'#FF8800' -fill '#0044AA' -draw 'rectangle 0,0 29,19' '" + png.string() +
                           "' && xclip -selection clipboard -t image/png -i '" + png.string() + "'").c_str()),
              0);
    auto resident = start_resident(build_dir() / "lumetra", {"BRIVANTA_CAPTURE_STANDBY=0"});
    ASSERT_EQ(std::system("xdotool key ctrl+2"), 0);
    std::optional<platform::TopLevelWindow> pin;
    ASSERT_TRUE(eventually(
        [&] {
            const auto windows = platform::window_system().top_level_windows();
            for (const auto& window : windows.value_or(std::vector<platform::TopLevelWindow>{})) {
                if (platform::window_system().get_window_property(window.id, "Brivanta.Pin.v1").value_or(0) != 0) pin = window;
            }
            return pin.has_value();
        },
        20s))
        << log();
    EXPECT_EQ(pin->rect.width, 120u);
    EXPECT_EQ(pin->rect.height, 80u);
    EXPECT_TRUE(eventually([&] { return window_pixel(pin->id, 5, 5) == "#0044AA"; })) << window_pixel(pin->id, 5, 5);
    EXPECT_EQ(window_pixel(pin->id, 100, 60), "#FF8800");
    EXPECT_EQ(window_pixel(pin->id, 100, 5), "#FF8800");
    EXPECT_EQ(start(build_dir() / "lumetra", {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
}

// The pin windows on the display, mapped (true) or not.
std::vector<std::pair<platform::NativeWindow, bool>> pin_windows() {
    std::vector<std::pair<platform::NativeWindow, bool>> pins;
    const std::string ids = shell("xwininfo -root -tree | grep -o '0x[0-9a-f]*' | sort -u");
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        const auto window = static_cast<platform::NativeWindow>(std::stoul(id, nullptr, 16));
        if (platform::window_system().get_window_property(window, "Brivanta.Pin.v1").value_or(0) == 0) continue;
        pins.emplace_back(window, shell("xwininfo -id " + id + " | grep -c IsViewable") == "1\n");
    }
    return pins;
}

TEST_F(ResidentFixture, TheGroupHotkeyHidesAndShowsOnlyThePinsTheResidentStarted) {
    // Ctrl+3 shows or hides the current group's pins.
    std::ofstream(dir_.path() / "settings.json")
        << R"({"command_hotkeys": {"pin.group.toggle_visibility": {"mode": 3, "modifiers": 1, "key": 51}}})";
    const auto png = dir_.path() / "copied.png";
    ASSERT_EQ(std::system(("convert -size 90x60 xc:'#FF8800' '" + png.string() + "' && xclip -selection clipboard -t image/png -i '" +
                           png.string() + "'").c_str()),
              0);
    // A pin the user opened without the resident.
    Child foreign(build_dir() / "lumetra-studio", {"--pin-clipboard"}, environment(), dir_.path() / "foreign.log");
    ASSERT_TRUE(eventually([] { return pin_windows().size() == 1 && pin_windows()[0].second; }, 20s));
    const auto foreign_pin = pin_windows()[0].first;

    auto resident = start_resident(build_dir() / "lumetra", {"BRIVANTA_CAPTURE_STANDBY=0"});
    ASSERT_EQ(std::system("xdotool key ctrl+2"), 0);
    ASSERT_TRUE(eventually([] { return pin_windows().size() == 2; }, 20s)) << log();
    platform::NativeWindow own_pin = 0;
    for (const auto& [window, shown] : pin_windows()) {
        if (window != foreign_pin) own_pin = window;
    }
    const auto shown = [&](platform::NativeWindow window) {
        for (const auto& [id, mapped] : pin_windows()) {
            if (id == window) return mapped;
        }
        return false;
    };
    ASSERT_TRUE(eventually([&] { return shown(own_pin); }, 10s));
    for (const bool expected : {false, true}) {
        ASSERT_EQ(std::system("xdotool key ctrl+3"), 0);
        EXPECT_TRUE(eventually([&] { return shown(own_pin) == expected; })) << expected << log();
        EXPECT_TRUE(shown(foreign_pin));
    }
    EXPECT_EQ(start(build_dir() / "lumetra", {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
}

TEST_F(ResidentFixture, AHotkeyAnotherClientHoldsIsReportedAsAConflict) {
    auto other = platform::GlobalHotkeys::open();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->register_hotkey(1, platform::kHotkeyControl, '1'));
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    const auto status = read_text(status_file());
    EXPECT_NE(status.find("ok=false\n"), std::string::npos) << status;
    EXPECT_TRUE(status.find("注册失败") != std::string::npos || status.find("Failed to register") != std::string::npos) << status;
    // Ctrl+2 is still the resident's.
    ASSERT_EQ(std::system("xdotool key ctrl+2"), 0);
    ASSERT_TRUE(launched(1)) << log();
    EXPECT_TRUE(launches()[0].starts_with("--pin-clipboard "));
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
}

// Saved bindings reach the running resident with WM_APP+9; a change that cannot be registered
// leaves the previous hotkey working and writes it back.
TEST_F(ResidentFixture, ASavedBindingThatCannotBeRegisteredKeepsThePreviousHotkey) {
    auto other = platform::GlobalHotkeys::open();
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->register_hotkey(1, platform::kHotkeyControl | platform::kHotkeyAlt, 'X'));
    const auto settings_file = dir_.path() / "settings.json";
    // Capture on Ctrl+Alt+A, the clipboard pin on Ctrl+2 (its default).
    std::ofstream(settings_file) << R"({"hotkey": 3, "hotkey_modifiers": 3, "hotkey_key": 65})";
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    const auto window = platform::find_window_by_class("Brivanta.MVP.Window");
    ASSERT_TRUE(window && window->has_value());
    const auto reload = [&](const std::string& settings) {
        const auto before = read_text(status_file());
        std::ofstream(settings_file) << settings;
        EXPECT_TRUE(platform::window_system().post_window_message(**window, 0x8009, 0, 0));
        EXPECT_TRUE(eventually([&] { return read_text(status_file()) != before; })) << log();
        return read_text(status_file());
    };
    const auto fires = [&](const char* keys, const char* option) {
        const auto count = launches().size();
        EXPECT_EQ(std::system((std::string("xdotool key ") + keys).c_str()), 0);
        EXPECT_TRUE(launched(count + 1)) << keys << log();
        return launches().size() > count && launches().back().starts_with(option);
    };

    // Ctrl+Alt+X belongs to another program.
    auto status = reload(R"({"hotkey": 3, "hotkey_modifiers": 3, "hotkey_key": 88})");
    EXPECT_NE(status.find("ok=false\n"), std::string::npos) << status;
    EXPECT_TRUE(status.find("保留原热键") != std::string::npos || status.find("keeping the previous hotkey") != std::string::npos) << status;
    EXPECT_NE(read_text(settings_file).find(R"("hotkey_key": 65)"), std::string::npos) << read_text(settings_file);
    EXPECT_TRUE(fires("ctrl+alt+a", "--region "));

    // Swapping the two: each new combination is still the other's, so both keep their own, and
    // neither loses its grab when the other's change is undone.
    status = reload(R"({"hotkey": 3, "hotkey_modifiers": 1, "hotkey_key": 50, "pin_hotkey": 3, "pin_hotkey_modifiers": 3, "pin_hotkey_key": 65})");
    EXPECT_NE(status.find("ok=false\n"), std::string::npos) << status;
    EXPECT_TRUE(fires("ctrl+alt+a", "--region "));
    EXPECT_TRUE(fires("ctrl+2", "--pin-clipboard "));

    // A change that works is taken as it is.
    status = reload(R"({"hotkey": 3, "hotkey_modifiers": 3, "hotkey_key": 66})");
    EXPECT_NE(status.find("ok=true\n"), std::string::npos) << status;
    EXPECT_TRUE(fires("ctrl+alt+b", "--region "));
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
}

TEST_F(ResidentFixture, ACaptureThatEndsAbnormallyIsLogged) {
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0", "STAND_IN_EXIT=3"});
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    ASSERT_TRUE(launched(1)) << log();
    std::this_thread::sleep_for(500ms);
    // The next request looks at the last capture first: it ended with 3.
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    ASSERT_TRUE(launched(2)) << log();
    const auto diagnostics = dir_.path() / "diagnostics";
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(diagnostics / "last-capture-worker-exit.json"); })) << log();
    const auto record = read_text(diagnostics / "last-capture-worker-exit.json");
    EXPECT_NE(record.find("\"exit_code\": 3"), std::string::npos) << record;
    EXPECT_NE(record.find("\"exit_code_hex\": \"0x00000003\""), std::string::npos) << record;
    EXPECT_NE(log().find("截图工作进程异常退出：exit code: 3"), std::string::npos) << log();
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
}

TEST_F(ResidentFixture, ACaptureThatNeverAnnouncesItselfStopsBlockingAfterTenSeconds) {
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0", "STAND_IN_SLEEP=60"});
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    ASSERT_TRUE(launched(1)) << log();
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(launches().size(), 1u);  // the first has not said it started: one at a time
    std::this_thread::sleep_for(10s);
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    EXPECT_TRUE(launched(2)) << log();
    EXPECT_NE(log().find("在 10 秒内未报告启动"), std::string::npos) << log();
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
}

// The standby worker's end wakes the resident, which starts the next one; its pid is read from
// the resident's children (the stand-in execs `sleep`).
TEST_F(ResidentFixture, AStandbyWorkerThatEndsIsReplaced) {
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra);
    const auto standbys = [&] {
        return std::ranges::count_if(launches(), [](const std::string& line) { return line.starts_with("--capture-standby"); });
    };
    const auto standby_pid = [&]() -> pid_t {
        const auto children = read_text(fmt::format("/proc/{0}/task/{0}/children", resident.pid()));
        for (std::istringstream in(children); const auto pid : std::views::istream<pid_t>(in)) {
            if (read_text(fmt::format("/proc/{}/cmdline", pid)).starts_with("sleep")) return pid;
        }
        return 0;
    };
    pid_t first = 0;
    ASSERT_TRUE(eventually([&] { return standbys() == 1 && (first = standby_pid()) > 0; })) << log();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    EXPECT_TRUE(eventually([&] { return standbys() == 2; })) << log();
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
}

TEST_F(ResidentFixture, RequestsFromAnotherUserAreRefused) {
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    const auto socket = shell("ls -d \"$XDG_RUNTIME_DIR\"/lumetra-*/resident.sock | head -n1");
    ASSERT_FALSE(socket.empty());
    const auto path = socket.substr(0, socket.find('\n'));
    // Open the way to the socket so that only the uid check stands between another user and it.
    for (auto folder = std::filesystem::path(path).parent_path(); folder != "/tmp" && folder.has_relative_path();
         folder = folder.parent_path()) {
        ::chmod(folder.c_str(), 0711);
    }
    ::chmod(path.c_str(), 0777);
    // A region request packet: "LMWM", WM_APP+3, wParam 0, lParam 1. The sender is passed inline:
    // the other user may not be able to reach a file under the checkout.
    const std::string sender =
        "/usr/bin/python3 -c 'import socket,struct,sys\n"
        "s=socket.socket(socket.AF_UNIX,socket.SOCK_SEQPACKET)\n"
        "s.connect(sys.argv[1])\n"
        "s.send(struct.pack(\"<IIQQ\",0x4C4D574D,0x8003,0,1))\n"
        "print(s.recv(1)[0])' '" + path + "' 2>&1";
    const auto refused = shell("cd / && setpriv --reuid=65534 --regid=65534 --clear-groups " + sender);
    EXPECT_EQ(refused, "0\n");
    const auto accepted = shell(sender);
    EXPECT_EQ(accepted, "1\n");
    ASSERT_TRUE(launched(1)) << log();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(launches().size(), 1u);
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
}

TEST_F(ResidentFixture, AMouseChordOfTheTriggerSettingsFiresItsCommand) {
    // Capture bound to "hold the right button, click the left one"; the clipboard pin keeps Ctrl+2.
    std::ofstream(dir_.path() / "settings.json") << R"({"hotkey": 6, "capture_trigger": "mouse:right + mouse:left"})";
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0", "BRIVANTA_QA_TRIGGER_XTEST=1"});
    const auto status = read_text(status_file());
    EXPECT_NE(status.find("ok=true\n"), std::string::npos) << status;
    EXPECT_NE(status.find("capture.region:6:"), std::string::npos) << status;
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(std::system("xdotool mousemove 400 400 mousedown 3 sleep 0.1 click 1 sleep 0.1 mouseup 3"), 0);
    ASSERT_TRUE(launched(1)) << log();
    EXPECT_TRUE(launches()[0].starts_with("--region ")) << launches()[0];
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
}

TEST_F(ResidentFixture, TheSmokeRunStartsFiveCapturesAndTheProbeMeasuresOnce) {
    const auto lumetra = stand_in_folder() / "lumetra";
    // Started as users start it, by the console program beside it (which keeps the smoke's data
    // below the current folder).
    std::error_code linked;
    std::filesystem::create_hard_link(build_dir() / "lumetra-cli", dir_.path() / "bin" / "lumetra-cli", linked);
    if (linked) std::filesystem::copy_file(build_dir() / "lumetra-cli", dir_.path() / "bin" / "lumetra-cli");
    const auto lines = shell("cd '" + dir_.path().string() + "' && ./bin/lumetra-cli --resident-smoke 2>&1; echo status=$?");
    EXPECT_NE(lines.find("status=0\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find(R"({"phase":"resident_before","working_set_mib":)"), std::string::npos) << lines;
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NE(lines.find(R"({"phase":"resident_after_worker","iteration":)" + std::to_string(i) + ","), std::string::npos) << lines;
    }
    EXPECT_EQ(lines.find(R"("iteration":6)"), std::string::npos);
    ASSERT_EQ(launches().size(), 5u);
    for (const auto& launch : launches()) EXPECT_TRUE(launch.starts_with("--smoke ")) << launch;

    auto probe = start(lumetra, {"--idle-probe"});
    EXPECT_EQ(probe.wait(30s), 0) << log();
    EXPECT_NE(log().find(R"({"phase":"resident_idle","working_set_mib":)"), std::string::npos) << log();
    EXPECT_EQ(launches().size(), 5u);  // no standby worker in the probe

    // A failing worker ends the smoke run with its error and no further line.
    auto failing = start(lumetra, {"--resident-smoke"}, {"STAND_IN_SMOKE_EXIT=1"});
    EXPECT_EQ(failing.wait(30s), 1) << log();
    EXPECT_NE(log().find("Studio 截图工作进程测试失败"), std::string::npos) << log();
}

TEST_F(ResidentFixture, HotkeysAreGivenUpWhileTheSettingsWindowRecordsAShortcut) {
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    const auto window = platform::find_window_by_class("Brivanta.MVP.Window");
    ASSERT_TRUE(window && window->has_value());
    // A window titled like the settings window, in the foreground.
    Child settings_window("/usr/bin/zenity", {"--info", "--title", "Lumetra · Settings", "--text", "recording"}, {},
                          dir_.path() / "zenity.log");
    std::string id;
    ASSERT_TRUE(eventually([&] { return !(id = shell("xdotool search --name 'Lumetra · Settings' | head -n1")).empty(); })) << read_text(dir_.path() / "zenity.log");
    id = id.substr(0, id.find('\n'));
    ASSERT_EQ(std::system(("xdotool windowactivate --sync " + id).c_str()), 0);
    const auto native = static_cast<platform::NativeWindow>(std::stoul(id));
    auto& windows = platform::window_system();
    const auto recording = [&](std::int64_t lparam) {
        ASSERT_TRUE(windows.post_window_message(**window, 0x800D, static_cast<std::uint64_t>(settings_window.pid()),
                                                static_cast<std::uint64_t>(lparam)));
    };
    recording(static_cast<std::int64_t>(native));
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(launches().empty());  // the keys went to the recording window
    recording(-static_cast<std::int64_t>(native));
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    EXPECT_TRUE(launched(1)) << log();
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
}

TEST_F(ResidentFixture, TheResidentKeepsWhatACopyingProcessLeftUntilAnotherProgramTakesIt) {
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    const auto paste = [](const char* target) {
        return shell(std::string("timeout 5 xclip -selection clipboard -t ") + target + " -o 2>/dev/null");
    };
    // Each copier has ended before the paste: the resident serves the content, the latest copy wins.
    const auto copy = [&](int shade) {
        const auto png = dir_.path() / ("copy-" + std::to_string(shade) + ".png");
        const auto status = std::system((testing::test_peer_path("resident_copier").string() + " '" + png.string() + "' " +
                                         std::to_string(shade) + " 2>>'" + (dir_.path() / "lumetra.log").string() + "'").c_str());
        EXPECT_EQ(status, 0) << log();
        return read_text(png);
    };
    for (const int shade : {10, 200}) {
        const auto png = copy(shade);
        ASSERT_FALSE(png.empty());
        EXPECT_EQ(paste("image/png"), png) << shade;
    }
    EXPECT_NE(paste("TARGETS").find("image/bmp"), std::string::npos);

    // Another program takes the selection: the resident gives way, and takes it again on the next copy.
    (void)shell("printf 'other text' | xclip -selection clipboard -i >/dev/null 2>&1");
    EXPECT_TRUE(eventually([&] { return paste("UTF8_STRING") == "other text"; }));
    const auto last = copy(77);
    EXPECT_EQ(paste("image/png"), last);

    // Quitting warns first, then leaves the clipboard to no one.
    EXPECT_EQ(log().find("剪贴板内容将被清空"), std::string::npos);
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0);
    EXPECT_NE(log().find("剪贴板内容将被清空"), std::string::npos) << log();
    EXPECT_EQ(paste("image/png"), "");
}

// A copy handed over as it is made: the resident holds the clipboard from the copy's types on,
// serves the PNG and a bitmap of exactly the copied pixels; a copier that ends before its bitmap
// leaves its bitmap reader refused and the clipboard to no one.
TEST_F(ResidentFixture, TheResidentTakesACopyAsItIsMade) {
    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    const auto paste = [](const char* target) {
        return shell(std::string("timeout 5 xclip -selection clipboard -t ") + target + " -o 2>/dev/null");
    };
    const auto copier = [&](const std::filesystem::path& png, const char* mode) {
        return testing::test_peer_path("resident_copier").string() + " '" + png.string() + "' 33 " + mode + " 2>>'" +
               (dir_.path() / "lumetra.log").string() + "'";
    };
    const auto made = dir_.path() / "made.png";
    ASSERT_EQ(std::system(copier(made, "made").c_str()), 0) << log();
    EXPECT_EQ(paste("image/png"), read_text(made));
    const std::string bmp = paste("image/bmp");
    ASSERT_EQ(bmp.size(), 14u + 124u + 5u * 3u * 4u);
    for (std::uint32_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const std::string expected{static_cast<char>(i * 17), static_cast<char>(33), static_cast<char>(255 - i),
                                   static_cast<char>(255)};
        EXPECT_EQ(bmp.substr(138 + 4 * i, 4), expected);
    }

    const auto broken = dir_.path() / "broken.png";
    const std::string part = broken.string() + ".part";
    auto running = std::async(std::launch::async, [&] { return std::system(copier(broken, "broken").c_str()); });
    EXPECT_TRUE(eventually([&] { return std::filesystem::exists(part); }));
    EXPECT_EQ(paste("image/png"), read_text(broken));
    EXPECT_EQ(paste("image/bmp"), "");
    EXPECT_EQ(running.get(), 0);
    EXPECT_TRUE(eventually([&] { return paste("TARGETS").find("image/png") == std::string::npos; }));
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0);
}

// The ready first surface among the root's children (its title and ready property), or "".
std::string ready_surface() {
    const std::string ids = shell("xwininfo -root -children 2>/dev/null | awk '/快速框选/ {print $1}'");
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        if (shell("xprop -id " + id + " Brivanta.StartupSurface.Ready").find("= 1") != std::string::npos) return id;
    }
    return {};
}

// The token of the ready standby worker (window ids of ended clients are given out again, tokens
// are not), or none.
std::optional<std::uint64_t> ready_standby() {
    const auto window = platform::find_window_by_class("Brivanta.Capture.Standby");
    if (!window || !window->has_value()) return std::nullopt;
    const auto ready = platform::window_system().get_window_property(**window, "Brivanta.Standby.Ready");
    if (!ready || *ready != 1) return std::nullopt;
    return platform::window_system().get_window_property(**window, "Brivanta.Standby.Token").value_or(0);
}

// Ctrl+1 once the standby is ready, then a 200 × 100 area dragged from 100,100 on the first
// surface: the start of every whole-road capture test.
void drag_an_area_after_ctrl_1(const std::function<std::string()>& log) {
    ASSERT_TRUE(eventually([&] { return ready_standby().has_value(); }, 30s)) << log();
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    ASSERT_TRUE(eventually([&] { return !ready_surface().empty(); }, 15s)) << log();
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(std::system("xdotool mousemove 100 100 mousedown 1 mousemove 200 150 mousemove 300 200 mouseup 1"), 0);
    std::this_thread::sleep_for(500ms);
}

TEST_F(ResidentFixture, CtrlOneGoesThroughTheWarmStandbyWhichIsThenReplaced) {
    auto resident = start_resident(build_dir() / "lumetra", {"BRIVANTA_TRAY_DISPATCH_TRACE=1"});
    std::optional<std::uint64_t> first;
    ASSERT_TRUE(eventually([&] { return (first = ready_standby()).has_value(); }, 30s)) << log();
    ASSERT_EQ(std::system("xdotool key ctrl+1"), 0);
    std::string surface;
    ASSERT_TRUE(eventually([&] { return !(surface = ready_surface()).empty(); }, 15s)) << log();
    // Cancel it (when it has not ended already: without a capture window the surface is the
    // whole capture).
    (void)std::system(("xdotool key --window " + surface + " Escape 2>/dev/null").c_str());
    // Once the capture has started and ended, a fresh worker waits for the next request.
    std::optional<std::uint64_t> next;
    EXPECT_TRUE(eventually([&] { return (next = ready_standby()).has_value() && *next != *first; }, 30s)) << log();
    // The traced dispatch: the hotkey's message, then the first surface's notice from the worker.
    const auto lines = log();
    const auto dispatch = lines.find(R"({"phase":"tray_notification_dispatch","pid":)");
    ASSERT_NE(dispatch, std::string::npos) << lines;
    EXPECT_NE(lines.find(R"("source_message":786,)", dispatch), std::string::npos) << lines;  // WM_HOTKEY
    EXPECT_NE(lines.find(R"({"phase":"standby_request_submission")"), std::string::npos) << lines;
    EXPECT_LT(lines.find(R"({"phase":"standby_request_submission")"), dispatch);
    EXPECT_EQ(start(build_dir() / "lumetra", {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
}

// The whole road of a copy: Ctrl+1, an area dragged, Enter copies and the capture ends; the
// resident holds the PNG, and only until it quits.
TEST_F(ResidentFixture, ACaptureCopiedWithEnterStaysOnTheClipboardWhileTheResidentRuns) {
    auto resident = start_resident(build_dir() / "lumetra");
    ASSERT_NO_FATAL_FAILURE(drag_an_area_after_ctrl_1([&] { return log(); }));
    ASSERT_EQ(std::system("xdotool key Return"), 0);
    const auto paste = [] { return shell("timeout 5 xclip -selection clipboard -t image/png -o 2>/dev/null"); };
    // The PNG's IHDR: width and height big-endian at bytes 16 and 20.
    const auto size_of = [](const std::string& png) {
        const auto at = [&](std::size_t i) { return (static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])) << 24) |
                                                    (static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 1])) << 16) |
                                                    (static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 2])) << 8) |
                                                    static_cast<unsigned char>(png[i + 3]); };
        return png.size() > 24 ? std::pair{at(16), at(20)} : std::pair{0u, 0u};
    };
    std::string png;
    ASSERT_TRUE(eventually([&] { return size_of(png = paste()).first != 0; }, 15s)) << log();
    EXPECT_EQ(size_of(png), (std::pair{200u, 100u}));
    // The capture process has gone; the copy is still there.
    ASSERT_TRUE(eventually([&] { return ready_standby().has_value(); }, 30s)) << log();
    EXPECT_EQ(paste(), png);
    EXPECT_EQ(start(build_dir() / "lumetra", {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
    EXPECT_NE(log().find("剪贴板内容将被清空"), std::string::npos) << log();
    EXPECT_EQ(paste(), "");
}

// The ids of the viewable top-level windows of a size, as xwininfo lists the root's children.
std::vector<std::string> viewable_windows_of_size(const std::string& size) {
    std::istringstream children(shell("xwininfo -root -children 2>/dev/null | awk '/" + size + "\\+/ {print $1}'"));
    std::vector<std::string> ids;
    for (std::string id; std::getline(children, id);) {
        if (shell("xwininfo -id " + id + " 2>/dev/null").find("Map State: IsViewable") != std::string::npos) ids.push_back(id);
    }
    return ids;
}

// Another process's quick toast comes through the mailbox and shows as the resident's toast
// window, which leaves by itself; without a resident the sender is told so.
TEST_F(ResidentFixture, AQuickToastSentThroughTheMailboxShowsTheToastWindow) {
    auto environment = core::Environment::from_process();
    environment.data_dir = dir_.path().string();
    const auto runtime_dir = platform::resolve_runtime_dir(platform::runtime_dir_inputs(environment));
    ASSERT_TRUE(runtime_dir);
    const mailbox::QuickToastRequest toast{"已保存：/tmp/quick.png", {0, 0, 1920, 1080}};
    EXPECT_FALSE(mailbox::send_quick_toast(*runtime_dir, toast));

    const auto lumetra = stand_in_folder() / "lumetra";
    auto resident = start_resident(lumetra, {"BRIVANTA_CAPTURE_STANDBY=0"});
    // At 96 DPI the toast is 400 × 76 (its placement has tests of its own).
    EXPECT_TRUE(viewable_windows_of_size("400x76").empty());
    EXPECT_TRUE(mailbox::send_quick_toast(*runtime_dir, toast)) << log();
    std::vector<std::string> shown;
    ASSERT_TRUE(eventually([&] { return (shown = viewable_windows_of_size("400x76")).size() == 1; })) << log();
    EXPECT_TRUE(eventually([&] { return viewable_windows_of_size("400x76").empty(); })) << log();
    // A request that breaks the wire's rules never leaves the sender.
    EXPECT_FALSE(mailbox::send_quick_toast(*runtime_dir, {"", toast.source}));
    EXPECT_EQ(start(lumetra, {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
}

// The whole road of a quick save: Ctrl+1, an area dragged, Ctrl+Shift+S writes the file and the
// capture ends; the capture process hands where the file went to the resident, whose toast shows.
TEST_F(ResidentFixture, AQuickSaveInACaptureShowsTheResidentsToast) {
    const auto saved = dir_.path() / "saved";
    std::ofstream(dir_.path() / "settings.json") << R"({"quick_directory": ")" << saved.string() << R"("})";
    auto resident = start_resident(build_dir() / "lumetra");
    ASSERT_NO_FATAL_FAILURE(drag_an_area_after_ctrl_1([&] { return log(); }));
    EXPECT_TRUE(viewable_windows_of_size("400x76").empty());
    ASSERT_EQ(std::system("xdotool key ctrl+shift+s"), 0);
    EXPECT_TRUE(eventually([&] { return viewable_windows_of_size("400x76").size() == 1; }, 15s)) << log();
    std::error_code missing;
    EXPECT_FALSE(std::filesystem::is_empty(saved, missing)) << log();
    EXPECT_EQ(start(build_dir() / "lumetra", {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
}


// The characters of a UTF-8 text, for comparing what recognition read.
std::u32string code_points(const std::string& text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? lead : static_cast<char32_t>(lead & (0x7Fu >> length));
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        out.push_back(point);
        i += length;
    }
    return out;
}

// The edit distance between the characters of two texts.
std::size_t character_errors(const std::string& read, const std::string& expected) {
    const auto a = code_points(read), b = code_points(expected);
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The client rectangle (x, y, width, height) of the window with this name on the screen, once it
// is mapped.
std::optional<std::array<int, 4>> window_geometry(const std::string& name) {
    std::istringstream shown(shell("xwininfo -name '" + name + "' 2>/dev/null"));
    std::array<int, 4> rect{-1, -1, -1, -1};
    const std::pair<const char*, std::size_t> fields[] = {
        {"Absolute upper-left X:", 0}, {"Absolute upper-left Y:", 1}, {"Width:", 2}, {"Height:", 3}};
    for (std::string line; std::getline(shown, line);) {
        for (const auto& [label, index] : fields) {
            if (const auto at = line.find(label); at != std::string::npos) rect[index] = std::atoi(line.c_str() + at + std::strlen(label));
        }
    }
    if (rect[2] <= 1 || rect[3] <= 1 || shell("xwininfo -name '" + name + "' 2>/dev/null").find("IsViewable") == std::string::npos)
        return std::nullopt;
    return rect;
}

// A quick action asked of the running resident (`lumetra --action ID`), then an area dragged over
// `rect` shrunk by `inset` on every side once its first surface is ready.
class QuickActionRoad : public ResidentFixture {
protected:
    void run_action_over(const std::string& id, const std::array<int, 4>& rect, int inset) {
        ASSERT_TRUE(eventually([&] { return ready_standby().has_value(); }, 30s)) << log();
        EXPECT_EQ(start(build_dir() / "lumetra", {"--action", id}).wait(25s), 0) << log();
        ASSERT_TRUE(eventually([&] { return !ready_surface().empty(); }, 15s)) << log();
        std::this_thread::sleep_for(500ms);
        const int left = rect[0] + inset, top = rect[1] + inset;
        const int right = rect[0] + rect[2] - inset, bottom = rect[1] + rect[3] - inset;
        ASSERT_EQ(std::system(("xdotool mousemove " + std::to_string(left) + " " + std::to_string(top) + " mousedown 1 mousemove " +
                               std::to_string((left + right) / 2) + " " + std::to_string((top + bottom) / 2) + " mousemove " +
                               std::to_string(right) + " " + std::to_string(bottom) + " mouseup 1")
                                  .c_str()),
                  0);
    }

    static std::string paste(const char* target) {
        return shell(std::string("timeout 5 xclip -selection clipboard -t ") + target + " -o 2>/dev/null");
    }

    // The copy is still there once the capture process has gone and a new standby waits.
    void expect_copy_outlives_the_capture(const char* target, const std::string& copied) {
        ASSERT_TRUE(eventually([&] { return ready_standby().has_value(); }, 30s)) << log();
        EXPECT_EQ(paste(target), copied);
    }
};

TEST_F(QuickActionRoad, OcrCopyPutsTheTextAnXtermShowsOnTheClipboard) {
    const std::vector<std::string> lines{"Lumetra reads this line 2026", "Copy the recognized text", "中文识别测试第二行"};
    std::string shown;
    for (const auto& line : lines) shown += (shown.empty() ? "" : "\\n") + line;
    // No cursor block, no scroll bar: the window shows the lines and nothing else.
    Child xterm("/usr/bin/xterm",
                {"-T", "ocr-source", "-geometry", "36x5+40+40", "-fa", "DejaVu Sans Mono", "-fd", "Noto Sans Mono CJK SC", "-fs",
                 "22", "-bg", "white", "-fg", "black", "+sb", "-e", "sh", "-c", "printf '\\033[?25l" + shown + "'; sleep 120"},
                {}, dir_.path() / "xterm.log");
    std::optional<std::array<int, 4>> rect;
    ASSERT_TRUE(eventually([&] { return (rect = window_geometry("ocr-source")).has_value(); })) << read_text(dir_.path() / "xterm.log");
    std::this_thread::sleep_for(500ms);
    auto resident = start_resident(build_dir() / "lumetra", {"BRIVANTA_OCR_CLICK_TRACE=1"});
    ASSERT_NO_FATAL_FAILURE(run_action_over("ocr-copy", *rect, 2));
    std::string text;
    ASSERT_TRUE(eventually([&] { return !(text = paste("UTF8_STRING")).empty(); }, 60s)) << log();
    std::string expected;
    for (const auto& line : lines) expected += (expected.empty() ? "" : "\n") + line;
    // Fewer than one character in a hundred read wrong.
    EXPECT_LT(character_errors(text, expected) * 100, code_points(expected).size()) << text;
    std::size_t read_lines = 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    EXPECT_EQ(read_lines, lines.size()) << text;
    ASSERT_NO_FATAL_FAILURE(expect_copy_outlives_the_capture("UTF8_STRING", text));
    // The click trace followed the recognition through its phases in order.
    const auto written = log();
    std::size_t at = 0;
    for (const char* phase : {"action_dispatch", "bgra_ready", "task_submitted", "worker_started", "worker_done",
                              "receipt_callback", "receipt_claimed"}) {
        SCOPED_TRACE(phase);
        const auto found = written.find(std::string(R"("phase":")") + phase + "\"", at);
        ASSERT_NE(found, std::string::npos) << written;
        at = found;
    }
    EXPECT_EQ(start(build_dir() / "lumetra", {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
}

// A ruled table of three rows and three columns, 200 × 76 cells from (20, 20), as a PNG at `png`.
bool draw_ruled_table(const std::filesystem::path& png) {
    const std::vector<std::vector<std::string>> rows{{"Name", "Qty", "Price"}, {"Apple", "12", "3.50"}, {"Pear", "7", "2.25"}};
    std::string command = "/usr/bin/convert -size 640x270 xc:white -fill none -stroke black -strokewidth 2";
    for (int i = 0; i < 4; ++i) {
        const auto y = std::to_string(20 + i * 76), x = std::to_string(20 + i * 200);
        command += " -draw 'line 20," + y + " 620," + y + "' -draw 'line " + x + ",20 " + x + ",248'";
    }
    command += " -stroke none -fill black -font DejaVu-Sans -pointsize 30";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            command += " -annotate +" + std::to_string(50 + c * 200) + "+" + std::to_string(70 + r * 76) + " '" + rows[r][c] + "'";
    }
    return std::system((command + " '" + png.string() + "'").c_str()) == 0;
}

TEST_F(QuickActionRoad, TableCopyPutsARuledTableOnTheClipboardAsTabSeparatedTextAndHtml) {
    const auto png = dir_.path() / "table.png";
    ASSERT_TRUE(draw_ruled_table(png));
    Child table("/usr/bin/feh", {"--title", "ruled-table", "-g", "640x270+40+40", png.string()}, {}, dir_.path() / "table.log");
    std::optional<std::array<int, 4>> rect;
    ASSERT_TRUE(eventually([&] { return (rect = window_geometry("ruled-table")).has_value(); })) << read_text(dir_.path() / "table.log");
    std::this_thread::sleep_for(500ms);
    auto resident = start_resident(build_dir() / "lumetra");
    ASSERT_NO_FATAL_FAILURE(run_action_over("table-copy", *rect, 4));
    std::string text;
    ASSERT_TRUE(eventually([&] { return !(text = paste("UTF8_STRING")).empty(); }, 90s)) << log();
    EXPECT_EQ(text, "Name\tQty\tPrice\r\nApple\t12\t3.50\r\nPear\t7\t2.25") << log();
    const std::string html = paste("text/html");
    EXPECT_NE(html.find("<table"), std::string::npos) << html;
    EXPECT_LT(html.find("Apple"), html.find("Pear")) << html;
    ASSERT_NO_FATAL_FAILURE(expect_copy_outlives_the_capture("text/html", html));
    EXPECT_EQ(start(build_dir() / "lumetra", {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
}

TEST_F(QuickActionRoad, SelectAndCopyPutsTheDraggedAreaOnTheClipboardAsAnImage) {
    auto resident = start_resident(build_dir() / "lumetra");
    ASSERT_NO_FATAL_FAILURE(run_action_over("copy", {100, 100, 240, 120}, 0));
    std::string png;
    ASSERT_TRUE(eventually([&] { return (png = paste("image/png")).size() > 24; }, 15s)) << log();
    // The PNG's IHDR: width and height big-endian at bytes 16 and 20.
    const auto at = [&](std::size_t i) {
        return (static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])) << 24) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 1])) << 16) |
               (static_cast<std::uint32_t>(static_cast<unsigned char>(png[i + 2])) << 8) | static_cast<unsigned char>(png[i + 3]);
    };
    EXPECT_EQ(at(16), 240u);
    EXPECT_EQ(at(20), 120u);
    ASSERT_NO_FATAL_FAILURE(expect_copy_outlives_the_capture("image/png", png));
    EXPECT_EQ(start(build_dir() / "lumetra", {"--exit"}).wait(25s), 0);
    EXPECT_EQ(resident.wait(5s), 0) << log();
}

}  // namespace
}  // namespace brivanta::resident
