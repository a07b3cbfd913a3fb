/*
 * Runs the real lumetra-studio program as a child process and checks its tray popup from outside,
 * so a running X display, xdotool, xwininfo and awk are needed. A message window in the test
 * receives what the popup posts: first a ready message carrying the popup's window handle, then,
 * once a show message has been posted to that handle, a series of stage codes. Input is sent with
 * xdotool, and the result is read from the exit code and from standard error saved in a temporary
 * directory. The last test needs no owner window and reads the JSON lines of the benchmark mode
 * instead.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "core/time.hpp"
#include "platform/message_window.hpp"
#include "platform/process.hpp"
#include "platform/window_system.hpp"
#include "settings_window/tray_popup_messages.hpp"
#include "support/file_text.hpp"
#include "support/temp_data_dir.hpp"

// The tray popup's standby process driven by an owner in this test, as the benchmark drives it:
// the stages it reports, where the popup lands, and the two ways out.
namespace brivanta::settings_window {
namespace {

using namespace std::chrono_literals;

// Two levels up from the test binary: a test at build/tests/x gives build, which is where
// lumetra-studio is expected.
std::filesystem::path build_dir() { return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path(); }

// A failed ASSERT in here returns only from this helper; the calling test is marked as failed but
// carries on with its next line.
void xdotool(std::vector<std::string> arguments) {
    auto process = platform::Process::spawn({"/usr/bin/xdotool", std::move(arguments), {}});
    ASSERT_TRUE(process) << process.error().message().en;
    auto code = process->wait(10'000);
    ASSERT_TRUE(code && code->has_value());
    EXPECT_EQ(**code, 0);
}

class TrayPopupDisplay : public ::testing::Test {
protected:
    // Runs before any standby starts, because the window's id goes on the child's command line. If
    // creation fails, the fatal ASSERT keeps the test body from running.
    void SetUp() override {
        auto owner = platform::MessageWindow::create();
        ASSERT_TRUE(owner) << owner.error().message().en;
        owner_.emplace(std::move(*owner));
    }

    // The standby with its standard error in a file; `exec` keeps the shell's pid for it.
    void start_standby(const std::string& extra = "") {
        // The owner is named twice, by the window that gets the messages and by a process id, here
        // that of the test itself. The prewarm test passes a different process for the second.
        const std::string command = "exec '" + (build_dir() / "lumetra-studio").string() + "' --tray-popup-standby " +
                                    std::to_string(owner_->id()) + " " + std::to_string(::getpid()) + " " + extra +
                                    " 2>'" + (dir_.path() / "stderr.txt").string() + "'";
        auto child = platform::Process::spawn({"/bin/sh", {"-c", command}, {dir_.environment_entry(), "BRIVANTA_LANGUAGE=en"}});
        ASSERT_TRUE(child) << child.error().message().en;
        child_.emplace(std::move(*child));
    }

    // Messages of other kinds that arrive while waiting are dropped, so callers have to ask in the
    // order of arrival: ready first, then stages. Each wait lasts at most 100 ms, so the limit is
    // checked often; an empty result means that time ran out.
    std::optional<platform::WindowMessage> next_message(std::uint32_t kind, std::chrono::milliseconds limit = 20s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            auto message = owner_->wait(100);
            if (message && *message && (*message)->message == kind) return **message;
        }
        return std::nullopt;
    }

    // The stage codes in their order of arrival, up to the presented one.
    std::vector<std::uint64_t> stages_until_presented() {
        // The loop also ends when no further stage arrives within the default 20 seconds. The list
        // may then lack the presented code, which is why the first test checks the last entry.
        std::vector<std::uint64_t> codes;
        while (auto stage = next_message(kPopupStageMessage)) {
            codes.push_back(stage->wparam);
            if (stage->wparam == static_cast<std::uint64_t>(PopupStage::presented)) break;
        }
        return codes;
    }

    // The popup bypasses the window manager, so no client list names it: its pid does.
    std::optional<platform::PhysicalRect> popup_rect() {
        // Goes through all windows of the child and prints position and size only for those that
        // are viewable; unmapped ones give no output. child_ must already be set.
        const std::string command = "for w in $(xdotool search --pid " + std::to_string(child_->pid()) +
                                    " 2>/dev/null); do xwininfo -id $w | awk '/Map State: IsViewable/ {v=1} "
                                    "/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} "
                                    "/Height:/ {h=$2} END {if (v) print x, y, w, h}'; done";
        // The window may not be mapped yet, so the query is repeated up to 100 times with 50 ms
        // between tries.
        for (int i = 0; i < 100; ++i) {
            std::FILE* pipe = ::popen(command.c_str(), "r");
            std::string output;
            char buffer[1024];
            while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
            ::pclose(pipe);
            platform::PhysicalRect rect;
            // Needs all four numbers; empty output fails the match and leads to another try. With
            // several visible windows, the first one printed is used.
            if (std::sscanf(output.c_str(), "%d %d %d %d", &rect.x, &rect.y, &rect.width, &rect.height) == 4) return rect;
            std::this_thread::sleep_for(50ms);
        }
        return std::nullopt;
    }

    // Empty both when waiting fails and when the child is still running at the limit, so a
    // comparison with 0 fails in either case.
    std::optional<int> exit_code(int limit_ms = 20'000) {
        auto code = child_->wait(limit_ms);
        if (!code || !code->has_value()) return std::nullopt;
        return **code;
    }

    // Members are destroyed in reverse order: the child's handle first, then the owner window, and
    // last the directory that holds stderr.txt.
    testing::TempDataDir dir_;
    std::optional<platform::MessageWindow> owner_;
    std::optional<platform::Process> child_;
};

TEST_F(TrayPopupDisplay, ShownAtTheTrayPointItReportsEveryStageAndEscapeDismissesIt) {
    start_standby();
    const auto ready = next_message(kPopupReadyMessage);
    ASSERT_TRUE(ready);
    // Holds because exec replaces the shell, so the spawned pid is the popup's own.
    EXPECT_EQ(ready->lparam, static_cast<std::uint64_t>(child_->pid()));
    // Taken just before posting and sent along as the message's second value; the click test sends
    // 0 there.
    const auto sent = core::qpc_now();
    // Below the 1920 × 1080 screen's bottom right, as a tray click point beside a bottom panel.
    ASSERT_TRUE(platform::window_system().post_window_message(static_cast<platform::NativeWindow>(ready->wparam),
                                                              kPopupShowMessage, pack_popup_anchor(1800, 1100),
                                                              static_cast<std::uint64_t>(sent)));
    const auto codes = stages_until_presented();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.front(), 1u);
    EXPECT_EQ(codes.back(), 5u);
    // Stage 6 is counted although the list stops at 5, so it has to arrive before the popup is
    // presented: the codes do not come in numeric order. An order such as 1, 2, 3, 4, 6, 5 passes.
    for (const std::uint64_t code : {2u, 3u, 4u, 6u}) EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 1) << code;

    // Left of the point by the popup's width, pulled up so its bottom is the screen's.
    const auto rect = popup_rect();
    ASSERT_TRUE(rect);
    // For the point (1800, 1100) this is x 1456 and y 434, so the right edge is at 1800 and the
    // bottom at 1080. The numbers hold only on a screen 1080 pixels high.
    EXPECT_EQ(*rect, (platform::PhysicalRect{1800 - 344, 1080 - 646, 344, 646}));

    // No window is named, so the key takes the normal input path and the popup itself has to be
    // receiving the keyboard.
    xdotool({"key", "Escape"});
    EXPECT_EQ(exit_code(), 0);
    // Read after the exit, when the text is complete. The reason is expected in Chinese although
    // start_standby sets BRIVANTA_LANGUAGE=en.
    EXPECT_EQ(testing::read_file(dir_.path() / "stderr.txt"), "托盘弹层退出：Esc\n");
}

TEST_F(TrayPopupDisplay, AClickOnAnItemEndsThePopupWithoutAWord) {
    start_standby();
    const auto ready = next_message(kPopupReadyMessage);
    ASSERT_TRUE(ready);
    ASSERT_TRUE(platform::window_system().post_window_message(static_cast<platform::NativeWindow>(ready->wparam),
                                                              kPopupShowMessage, pack_popup_anchor(900, 700), 0));
    ASSERT_FALSE(stages_until_presented().empty());
    // The click is worked out from the measured rectangle, 30 pixels in from the right and 21 up
    // from the bottom. In a popup of 344 by 646 that is the point (314, 625).
    const auto rect = popup_rect();
    ASSERT_TRUE(rect);
    // The footer's Exit button sits at the popup's bottom-right corner.
    xdotool({"mousemove", std::to_string(rect->x + rect->width - 30), std::to_string(rect->y + rect->height - 21), "click", "1"});
    EXPECT_EQ(exit_code(), 0);
    // Unlike Escape, leaving through the button writes no reason.
    EXPECT_EQ(testing::read_file(dir_.path() / "stderr.txt"), "");
}

TEST_F(TrayPopupDisplay, AnOwnerThatNeverAsksEndsAStandbyDrawnBeforehand) {
    // The owner here is a child that ends at once: the prewarmed popup is dismissed with its reason.
    auto owner = platform::Process::spawn({"/bin/sleep", {"1"}, {}});
    ASSERT_TRUE(owner);
    // Built here and not through start_standby, which would pass the test's own pid. The window is
    // still the test's, so the ready message arrives here while the process being watched is the
    // short sleep.
    const std::string command = "exec '" + (build_dir() / "lumetra-studio").string() + "' --tray-popup-standby " +
                                std::to_string(owner_->id()) + " " + std::to_string(owner->pid()) +
                                " --prewarm 1800,1100 2>'" + (dir_.path() / "stderr.txt").string() + "'";
    auto child = platform::Process::spawn({"/bin/sh", {"-c", command}, {dir_.environment_entry()}});
    ASSERT_TRUE(child);
    child_.emplace(std::move(*child));
    // Waiting for ready first makes sure the standby is up before its owner's end is awaited.
    EXPECT_TRUE(next_message(kPopupReadyMessage));
    (void)owner->wait(std::nullopt);
    // Losing the owner counts as a normal end: the code is 0 and only the text on standard error
    // tells it apart.
    EXPECT_EQ(exit_code(), 0);
    EXPECT_EQ(testing::read_file(dir_.path() / "stderr.txt"), "托盘弹层退出：属主退出或等待失败\n");
}

// The benchmark as a user runs it, in both modes: a line per run and the summary.
TEST(TrayPopupBenchDisplay, EachRunPresentsAndTheStandbyEndsByItself) {
    testing::TempDataDir dir;
    // The text is appended to the command as it stands, hence the leading space, and whether it is
    // empty also decides what the checks below expect.
    for (const std::string mode : {"", " --prewarm"}) {
        const std::string command = "cd '" + dir.path().string() + "' && env " + dir.environment_entry() + " '" +
                                    (build_dir() / "lumetra-studio").string() +
                                    "' --tray-popup-bench --runs 2 --settle-ms 100" + mode;
        std::FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_TRUE(pipe);
        std::string output;
        char buffer[4096];
        while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, got);
        // Checked before parsing, so a failed benchmark shows its raw output and not a JSON
        // exception.
        ASSERT_EQ(WEXITSTATUS(::pclose(pipe)), 0) << output;
        // Only standard output comes through the pipe, and it may hold nothing but JSON, since
        // parse throws on other text.
        std::vector<nlohmann::ordered_json> lines;
        for (std::size_t start = 0; start < output.size();) {
            const auto end = output.find('\n', start);
            lines.push_back(nlohmann::ordered_json::parse(output.substr(start, end - start)));
            start = end + 1;
        }
        // Two runs and one summary line.
        ASSERT_EQ(lines.size(), 3u) << output;
        for (std::size_t run = 0; run < 2; ++run) {
            // The reference is const, and a const lookup in nlohmann's JSON requires the key to
            // exist, so a prewarmed run has to report its skipped steps as null and not leave them
            // out.
            const auto& line = lines[run];
            EXPECT_EQ(line["run"], run + 1);
            EXPECT_EQ(line["prewarm"], !mode.empty());
            EXPECT_TRUE(line["presented_ms"].is_number()) << line.dump();
            EXPECT_TRUE(line["received_ms"].is_number()) << line.dump();
            EXPECT_EQ(line["exited"], true);
            // Drawn beforehand, the popup neither starts its interface nor opens its window on request.
            for (const char* key : {"app_created_ms", "app_ready_ms", "window_opened_ms", "first_render_ms"})
                EXPECT_EQ(line[key].is_null(), !mode.empty()) << key << " " << line.dump();
        }
        EXPECT_EQ(lines[2]["summary"], "presented_ms");
        EXPECT_EQ(lines[2]["runs"], 2);
    }
}

}  // namespace
}  // namespace brivanta::settings_window
