/*
 * Tests the window system, clipboard holder, named mutex and keyboard state against a real X
 * display, mostly with a second process on the other side. That process is platform_peer, xdotool,
 * xrandr or xmessage, started through Process::spawn. Short commands go through run_to_end and are
 * judged by their exit code, after which the test reads the effect back itself. Long-lived ones
 * are polled until their effect shows and then killed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>

#include <sys/mman.h>
#include <unistd.h>

#include "platform/clipboard_holder.hpp"
#include "platform/clipboard_owner.hpp"
#include "platform/keyboard_state.hpp"
#include "platform/message_window.hpp"
#include "platform/named_mutex.hpp"
#include "platform/process.hpp"
#include "platform/window_system.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::platform {
namespace {

using brivanta::testing::test_peer_path;
using brivanta::testing::TempDataDir;

// Waits up to 30 s for the program and returns its exit code. A failed start or a timeout gives -1
// besides the recorded failure, so a caller that compares with 0 fails too. EXPECT is used because
// gtest's ASSERT macros return without a value and cannot stand in a function that returns int.
int run_to_end(const std::filesystem::path& program, std::vector<std::string> arguments,
               std::vector<std::string> environment = {}) {
    auto process = Process::spawn({program, std::move(arguments), std::move(environment)});
    EXPECT_TRUE(process) << process.error().message().en;
    if (!process) return -1;
    auto code = process->wait(30'000);
    EXPECT_TRUE(code && code->has_value());
    return code && code->has_value() ? **code : -1;
}

int run_peer(std::vector<std::string> arguments) {
    return run_to_end(test_peer_path("platform_peer"), std::move(arguments));
}

// The holder keeps only content whose file can no longer change under its mapping: an unsealed
// file (whose sender could shrink it and crash a later read) is refused, a sealed one is held.
TEST(ClipboardHolder, HoldsSealedContentOnlyAndGivesItUp) {
    auto holder = ClipboardHolder::open();
    ASSERT_TRUE(holder) << holder.error().message().en;
    const std::vector<ClipboardItem> items{{"text/plain", {'h', 'i'}}};
    const auto encoded = encode_clipboard_items(items);
    // A memfd created without MFD_ALLOW_SEALING can take no further seals, so this file stays
    // changeable although its bytes are a proper encoding of the items. The refusal therefore
    // concerns the seals, not the content.
    core::UniqueFd unsealed(::memfd_create("unsealed", MFD_CLOEXEC));
    ASSERT_EQ(::write(unsealed.get(), encoded.data(), encoded.size()), static_cast<ssize_t>(encoded.size()));
    const auto refused = holder->hold(std::move(unsealed));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), core::ErrorKind::bad_input);
    // A refused hold must leave the holder empty, not half set.
    EXPECT_FALSE(holder->holding());

    auto sealed = sealed_clipboard_content(items);
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(holder->hold(std::move(*sealed)));
    EXPECT_TRUE(holder->holding());
    holder->release();
    EXPECT_FALSE(holder->holding());
}

TEST(WindowProperties, WrittenByOneProcessAreReadByAnother) {
    auto window = MessageWindow::create();
    ASSERT_TRUE(window) << window.error().message().en;
    auto& windows = window_system();
    const auto id = window->id();

    // A property that was never set reads as 0 with success, the same as one that was removed. A
    // stored 0 thus cannot be told from no property.
    auto unset = windows.get_window_property(id, "BrivantaPinSerial");
    ASSERT_TRUE(unset);
    EXPECT_EQ(*unset, 0u);

    // The upper half is 0x80000001 and the lower 0xFFFFFFFE. Losing or swapping a half, or
    // extending the sign of the lower one, would change the number read back.
    const std::uint64_t value = 0x8000'0001'FFFF'FFFEull;  // both 32-bit halves matter
    // The value travels as decimal text, which the peer parses with strtoull into 64 bits. Exit
    // code 0 means its write succeeded, so the property can be read straight away.
    EXPECT_EQ(run_peer({"set-property", std::to_string(id), "BrivantaPinSerial", std::to_string(value)}), 0);
    auto read = windows.get_window_property(id, "BrivantaPinSerial");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, value);

    ASSERT_TRUE(windows.remove_window_property(id, "BrivantaPinSerial"));
    auto removed = windows.get_window_property(id, "BrivantaPinSerial");
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, 0u);
}

TEST(WindowProperties, AVanishedWindowIsANotFoundError) {
    NativeWindow gone = 0;
    {
        auto window = MessageWindow::create();
        ASSERT_TRUE(window);
        // Only the number is kept; the window itself is destroyed at the end of this scope, which
        // leaves an id that names nothing.
        gone = window->id();
    }
    auto& windows = window_system();
    // Writing and reading are both tried, since each must turn the server's complaint about the
    // missing window into a not_found error of its own.
    auto set = windows.set_window_property(gone, "BrivantaX", 1);
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error().kind(), core::ErrorKind::not_found);
    auto get = windows.get_window_property(gone, "BrivantaX");
    ASSERT_FALSE(get);
    EXPECT_EQ(get.error().kind(), core::ErrorKind::not_found);
    // The failed requests must not have broken the connection for later calls.
    auto monitors = windows.monitors();
    EXPECT_TRUE(monitors);
}

TEST(WindowMessages, PostedByAnotherProcessArriveWithAllWords) {
    auto window = MessageWindow::create();
    ASSERT_TRUE(window) << window.error().message().en;
    const auto id = std::to_string(window->id());
    // The peer parses numbers with base 0, so the 0x prefix makes these two words hexadecimal.
    // Their digits differ from end to end, and a cut or swapped half would show in the comparisons
    // below.
    ASSERT_EQ(run_peer({"post-message", id, std::to_string(kWmApp + 7), "0xFEDCBA9876543210",
                        "0x0123456789ABCDEF"}),
              0);
    auto received = window->wait(10'000);
    ASSERT_TRUE(received);
    ASSERT_TRUE(received->has_value());
    EXPECT_EQ((*received)->message, kWmApp + 7);
    EXPECT_EQ((*received)->wparam, 0xFEDCBA9876543210ull);
    EXPECT_EQ((*received)->lparam, 0x0123456789ABCDEFull);

    // A close request arrives as an ordinary message through the same wait; the window is not
    // closed by it, as the next wait shows.
    ASSERT_EQ(run_peer({"post-message", id, std::to_string(kWmClose), "0", "0"}), 0);
    auto close = window->wait(10'000);
    ASSERT_TRUE(close && close->has_value());
    EXPECT_EQ((*close)->message, kWmClose);

    // Both messages have been taken, so this wait runs out after 50 ms. That counts as a success
    // without a message, which is why the result and its content are checked apart.
    auto nothing = window->wait(50);
    ASSERT_TRUE(nothing);
    EXPECT_FALSE(nothing->has_value());
}

TEST(NamedMutexAcrossProcesses, ExcludesASecondProcessAndIsFreedWhenTheHolderIsKilled) {
    TempDataDir temp;
    // The holder gets this data directory; both find the runtime folder from it and the display.
    auto environment = core::Environment::from_process();
    environment.data_dir = temp.path().string();
    const auto runtime = runtime_dir_inputs(environment);
    const auto marker = temp.path() / "held";
    // The peer writes the marker file only after it has the mutex, so once the marker exists the
    // mutex is known to be held. Trying any earlier could win the mutex here and make the holder
    // fail.
    auto holder = Process::spawn({test_peer_path("platform_peer"),
                                  {"hold-mutex", "Local\\Brivanta.MVP", marker.string()},
                                  {temp.environment_entry()}});
    ASSERT_TRUE(holder);
    // The 10 ms wait on the holder also paces the loop, which lasts about 10 s at most. An exit
    // code at this stage means the peer failed to take the mutex, as it otherwise runs until
    // killed.
    for (int i = 0; i < 1000 && !std::filesystem::exists(marker); ++i) {
        auto ended = holder->wait(10);
        ASSERT_TRUE(ended && !ended->has_value()) << "the holder ended early";
    }
    ASSERT_TRUE(std::filesystem::exists(marker));

    auto refused = NamedMutex::try_acquire(runtime, "Local\\Brivanta.MVP");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), core::ErrorKind::busy);

    // SIGKILL gives the holder no chance to release anything itself, so the mutex has to come free
    // through the end of the process alone.
    ASSERT_TRUE(holder->kill(SIGKILL));
    // The end of the holder must be awaited before the next attempt, because kill only sends the
    // signal and the mutex could still be held for a moment.
    auto code = holder->wait(10'000);
    ASSERT_TRUE(code && code->has_value());
    // Death by a signal is reported the way shells do it, as 128 plus the signal number: 128 + 9 =
    // 137 here.
    EXPECT_EQ(**code, 128 + SIGKILL);
    auto taken = NamedMutex::try_acquire(runtime, "Local\\Brivanta.MVP");
    EXPECT_TRUE(taken) << taken.error().message().en;
}

TEST(KeyboardState, SeesEscapeAndModifiersHeldByAnotherClient) {
    struct Step {
        std::vector<std::string> xdotool;
        bool escape;
        bool modifier;
    };
    // The steps build on each other, since a key stays down until its keyup. Escape goes down
    // first, Control_R joins it, Escape is let go while the modifier stays, and the last step
    // leaves no key held for later tests.
    const Step steps[] = {
        {{"keydown", "Escape"}, true, false},
        {{"keydown", "Control_R"}, true, true},
        {{"keyup", "Escape"}, false, true},
        {{"keyup", "Control_R"}, false, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.xdotool[0] + " " + step.xdotool[1]);
        ASSERT_EQ(run_to_end("/usr/bin/xdotool", step.xdotool), 0);
        auto keys = read_escape_key_state();
        ASSERT_TRUE(keys) << keys.error().message().en;
        EXPECT_EQ(keys->escape, step.escape);
        EXPECT_EQ(keys->modifier, step.modifier);
    }
}

TEST(Monitors, ReportsMonitorsMadeWithXrandr) {
    // The geometry is width in pixels/millimetres x height in pixels/millimetres + x + y, so LEFT
    // is 800 by 1080 pixels at the origin. RIGHT starts at x = 800, directly beside it. The word
    // none ties the monitor to no output.
    ASSERT_EQ(run_to_end("/usr/bin/xrandr", {"--setmonitor", "LEFT", "800/211x1080/285+0+0", "none"}), 0);
    ASSERT_EQ(run_to_end("/usr/bin/xrandr", {"--setmonitor", "RIGHT", "1120/296x900/238+800+0", "none"}), 0);
    auto monitors = window_system().monitors();
    ASSERT_TRUE(monitors) << monitors.error().message().en;
    // The pointer returned points into the monitors list, so it is valid only while that list
    // lives unchanged; null means no monitor has the name.
    auto find = [&](const std::string& name) -> const Monitor* {
        auto it = std::find_if(monitors->begin(), monitors->end(),
                               [&](const Monitor& m) { return m.name == name; });
        return it == monitors->end() ? nullptr : &*it;
    };
    const Monitor* left = find("LEFT");
    const Monitor* right = find("RIGHT");
    // These must be assertions that stop the test, as both pointers are dereferenced next.
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left->rect, (PhysicalRect{0, 0, 800, 1080}));
    EXPECT_EQ(right->rect, (PhysicalRect{800, 0, 1120, 900}));
    // A work area always lies inside its monitor.
    for (const auto& m : *monitors) {
        SCOPED_TRACE(m.name);
        EXPECT_GE(m.work_area.x, m.rect.x);
        EXPECT_LE(m.work_area.x + m.work_area.width, m.rect.x + m.rect.width);
        EXPECT_GT(m.work_area.width, 0);
    }
}

TEST(TopLevelWindows, ListsAMappedWindowOfAnotherProgramWithItsOwner) {
    // xmessage is a plain X client: a top-level window with a title, a class and a pid.
    auto client = Process::spawn({"/usr/bin/xmessage", {"-title", "Lumetra probe", "-geometry", "+100+120", "probe"}, {}});
    ASSERT_TRUE(client);
    std::optional<TopLevelWindow> found;
    // The window appears some time after the process starts, so the list is read anew every 25 ms,
    // for about 5 s at most.
    for (int i = 0; i < 200 && !found; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        auto windows = window_system().top_level_windows();
        ASSERT_TRUE(windows) << windows.error().message().en;
        for (const auto& w : *windows) {
            // The entry is copied, because the list it comes from is gone at the end of this
            // round. Asking for visible skips a window that has its title but is not shown yet.
            if (w.title == "Lumetra probe" && w.visible) found = w;
        }
    }
    // The client is killed before found is checked, so a window that never showed up does not
    // leave xmessage running.
    ASSERT_TRUE(client->kill(SIGKILL));
    (void)client->wait(5000);
    ASSERT_TRUE(found);
    // X gives a window an instance name and a class name; the capital X shows that the class is
    // the one reported, not the instance name xmessage.
    EXPECT_EQ(found->class_name, "Xmessage");
    EXPECT_EQ(found->pid, client->pid());
    EXPECT_GT(found->rect.width, 0);
}

}  // namespace
}  // namespace brivanta::platform
