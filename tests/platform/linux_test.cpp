#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <functional>

#include "platform/named_mutex.hpp"
#include "platform/process.hpp"
#include "platform/runtime_dir.hpp"
#include "platform/x11/connection.hpp"
#include "support/temp_data_dir.hpp"

namespace brivanta::platform {
namespace {

TEST(RuntimeDir, KeyedByDisplayAndNeverSharedAcrossDisplays) {
    const std::pair<const char*, const char*> keys[] = {
        {":1", "1"}, {":1.0", "1"}, {"host:12.1", "host_12"}, {"", "none"}, {"../:3", "..__3"},
    };
    for (const auto& [display, want] : keys) {
        SCOPED_TRACE(display);
        EXPECT_EQ(display_key(display), want);
    }
    auto xdg = resolve_runtime_dir({"/run/user/1000", ":7", {}});
    ASSERT_TRUE(xdg);
    EXPECT_EQ(xdg->string(), "/run/user/1000/lumetra-7");
    auto fallback = resolve_runtime_dir({std::nullopt, ":7", {"/data", std::nullopt, std::nullopt}});
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->string(), "/data/.runtime/lumetra-7");
}

TEST(RuntimeDir, FallbackBelowTheDataDirectoryCreatesThatDirectoryPrivate) {
    // An XDG_RUNTIME_DIR that is not absolute is not used, exactly as when it is unset.
    const char* unusable_runtime_dirs[] = {nullptr, "relative/run"};
    const mode_t old_mask = ::umask(022);
    for (const char* xdg : unusable_runtime_dirs) {
        SCOPED_TRACE(xdg ? xdg : "unset");
        testing::TempDataDir temp;
        const auto data = temp.path() / "fresh";
        core::Environment environment;
        environment.data_dir = data.string();
        if (xdg) environment.xdg_runtime_dir = xdg;
        auto folder = ensure_runtime_dir(runtime_dir_inputs(environment));
        ASSERT_TRUE(folder) << folder.error().message().en;
        EXPECT_EQ(folder->parent_path().parent_path(), data);
        struct stat info {};
        ASSERT_EQ(::stat(data.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
    ::umask(old_mask);
}

TEST(NamedMutex, SecondAcquisitionFailsEvenInTheSameProcessUntilReleased) {
    EXPECT_EQ(named_mutex_file_name("Local\\Brivanta.MVP"), "Local_Brivanta.MVP.lock");
    EXPECT_EQ(named_mutex_file_name(".."), "_...lock");
    testing::TempDataDir temp;
    {
        auto first = NamedMutex::try_acquire_in(temp.path(), "Local\\Brivanta.MVP");
        ASSERT_TRUE(first) << first.error().message().en;
        auto second = NamedMutex::try_acquire_in(temp.path(), "Local\\Brivanta.MVP");
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().kind(), core::ErrorKind::busy);
        EXPECT_NE(second.error().message().en.find("Local\\Brivanta.MVP"), std::string::npos);
        auto other = NamedMutex::try_acquire_in(temp.path(), "Local\\Other");
        EXPECT_TRUE(other);
    }
    EXPECT_TRUE(NamedMutex::try_acquire_in(temp.path(), "Local\\Brivanta.MVP"));
}

// Runs a child to its end (it must exit with 0) and returns what it wrote to `out`.
std::string output_of(const SpawnOptions& options, const std::filesystem::path& out) {
    auto child = Process::spawn(options);
    EXPECT_TRUE(child);
    if (!child) return {};
    auto code = child->wait(10'000);
    EXPECT_TRUE(code && code->has_value() && **code == 0);
    std::ifstream in(out);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Process, ReportsExitCodesSignalsAndTimeouts) {
    auto exits = Process::spawn({"/bin/sh", {"-c", "exit 7"}, {}});
    ASSERT_TRUE(exits) << exits.error().message().en;
    auto code = exits->wait(std::nullopt);
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 7);

    auto sleeper = Process::spawn({"/bin/sleep", {"30"}, {}});
    ASSERT_TRUE(sleeper);
    auto still_running = sleeper->wait(0);
    ASSERT_TRUE(still_running);
    EXPECT_FALSE(still_running->has_value());
    ASSERT_TRUE(sleeper->kill(SIGKILL));
    auto killed = sleeper->wait(5000);
    ASSERT_TRUE(killed && killed->has_value());
    EXPECT_EQ(**killed, 128 + SIGKILL);
}

TEST(Process, PassesArgumentsVerbatimWithoutAShellAndAppliesEnvironment) {
    testing::TempDataDir temp;
    const auto out = temp.path() / "out";
    // The argument carries shell syntax; it must arrive as one literal string.
    EXPECT_EQ(output_of({"/bin/sh",
                         {"-c", "printf '%s|%s' \"$1\" \"$LUMETRA_T\" > \"$2\"", "sh", "a b;$(false)",
                          out.string()},
                         {"LUMETRA_T=value"}},
                        out),
              "a b;$(false)|value");

    auto missing = Process::spawn({"/nonexistent/program", {}, {}});
    ASSERT_FALSE(missing);
    auto relative = Process::spawn({"sh", {}, {}});
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error().kind(), core::ErrorKind::bad_input);
}

// Whatever state the starting thread is in, a child starts with default signal handling and with
// only the standard streams: a blocked or ignored SIGTERM must not make it unstoppable, and an fd
// some library opened without O_CLOEXEC must not reach it.
TEST(Process, ChildDoesNotInheritSignalStateOrStrayDescriptors) {
    struct Case {
        const char* name;
        std::function<std::function<void()>()> arrange;  // returns what undoes it
        bool leak_probe;  // true: the child looks for the stray fd; false: it is stopped with SIGTERM
    };
    int stray = -1;
    const Case cases[] = {
        {"SIGTERM blocked in the starting thread",
         [] {
             sigset_t term, old;
             sigemptyset(&term);
             sigaddset(&term, SIGTERM);
             pthread_sigmask(SIG_BLOCK, &term, &old);
             return std::function<void()>([old] { pthread_sigmask(SIG_SETMASK, &old, nullptr); });
         },
         false},
        {"SIGTERM ignored by the parent",
         [] {
             auto* previous = std::signal(SIGTERM, SIG_IGN);
             return std::function<void()>([previous] { std::signal(SIGTERM, previous); });
         },
         false},
        {"an fd opened without O_CLOEXEC",
         [&stray] {
             stray = ::open("/dev/null", O_RDONLY);
             return std::function<void()>([&stray] { ::close(stray); });
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto undo = c.arrange();
        if (c.leak_probe) {
            ASSERT_GE(stray, 3);
            auto child = Process::spawn(
                {"/bin/sh", {"-c", "test -e /proc/self/fd/$1", "sh", std::to_string(stray)}, {}});
            undo();
            ASSERT_TRUE(child);
            auto code = child->wait(10'000);
            ASSERT_TRUE(code && code->has_value());
            EXPECT_EQ(**code, 1) << "the child sees the parent's fd";
        } else {
            auto child = Process::spawn({"/bin/sleep", {"30"}, {}});
            undo();
            ASSERT_TRUE(child);
            ASSERT_TRUE(child->kill(SIGTERM));
            auto code = child->wait(5'000);
            ASSERT_TRUE(code);
            if (!code->has_value()) {
                ADD_FAILURE() << "SIGTERM did not stop the child";
                (void)child->kill(SIGKILL);
                (void)child->wait(5'000);
                continue;
            }
            EXPECT_EQ(**code, 128 + SIGTERM);
        }
    }
}

TEST(Process, ReplacingTheProgramKeepsWhatWasAlreadyWrittenToStdout) {
    testing::TempDataDir temp;
    const auto out = temp.path() / "out";
    EXPECT_EQ(output_of({"/bin/sh",
                         {"-c", "\"$1\" print-then-replace written-before > \"$2\"", "sh",
                          testing::test_peer_path("platform_peer").string(), out.string()},
                         {}},
                        out),
              "written-before");
}

// A detached program is not our child, but a pidfd still tells when it ends.
core::UniqueFd watch_process(int pid) {
    return core::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

bool ended_within(const core::UniqueFd& pidfd, int timeout_ms) {
    pollfd fd{pidfd.get(), POLLIN, 0};
    return ::poll(&fd, 1, timeout_ms) == 1;
}

bool has_children() {
    siginfo_t info{};
    return ::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// A program nobody waits for is never a child of ours: the helper that starts it is reaped before
// the call returns, so neither can stay a zombie of this process, and the program runs on under
// another parent.
TEST(Process, ADetachedProgramIsNoChildOfOursAndRunsOn) {
    ASSERT_FALSE(has_children());
    auto started = start_detached({"/bin/sleep", {"30"}, {}});
    ASSERT_TRUE(started) << started.error().message().en;
    const auto pidfd = watch_process(*started);
    ASSERT_TRUE(pidfd);
    EXPECT_FALSE(has_children());
    std::ifstream stat_file("/proc/" + std::to_string(*started) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(stat_file), {}};
    // "pid (comm) state ppid …"; the name may hold blanks, so read after its closing bracket.
    std::istringstream after_name(stat.substr(stat.rfind(')') + 1));
    char state = 0;
    int parent = 0;
    after_name >> state >> parent;
    EXPECT_NE(state, 'Z');
    EXPECT_NE(parent, ::getpid());
    ASSERT_EQ(::syscall(SYS_pidfd_send_signal, pidfd.get(), SIGKILL, nullptr, 0), 0);
    EXPECT_TRUE(ended_within(pidfd, 10'000));

    auto missing = start_detached({"/nonexistent/program", {}, {}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind(), core::ErrorKind::io);
    EXPECT_NE(missing.error().message().en.find("/nonexistent/program"), std::string::npos);
    auto relative = start_detached({"sh", {}, {}});
    ASSERT_FALSE(relative);
    EXPECT_EQ(relative.error().kind(), core::ErrorKind::bad_input);
    EXPECT_FALSE(has_children());
}

// A detached program starts as a spawned child does: arguments verbatim, the environment with its
// overrides, default signal handling with nothing blocked, and only the standard streams.
TEST(Process, ADetachedProgramStartsCleanWithItsArgumentsAndEnvironment) {
    testing::TempDataDir temp;
    const auto out = temp.path() / "out";
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 3);
    auto* previous_term = std::signal(SIGTERM, SIG_IGN);
    sigset_t blocked, old_mask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);
    auto started = start_detached(
        {"/bin/sh",
         {"-c",
          "{ printf '%s|%s|' \"$1\" \"$LUMETRA_T\"; grep -E '^Sig(Ign|Blk)' /proc/self/status | "
          "tr -d '\\t\\n'; test -e /proc/self/fd/$3 && printf '|leaked'; } > \"$2.part\"; "
          "mv \"$2.part\" \"$2\"",
          "sh", "a b;$(false)", out.string(), std::to_string(stray)},
         {"LUMETRA_T=value"}});
    pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    std::signal(SIGTERM, previous_term);
    ::close(stray);
    ASSERT_TRUE(started) << started.error().message().en;
    const auto pidfd = watch_process(*started);
    // It may have ended already; then its file is complete.
    if (pidfd) {
        EXPECT_TRUE(ended_within(pidfd, 10'000));
    }
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "a b;$(false)|value|SigBlk:0000000000000000SigIgn:0000000000000000");
}

TEST(X11Connection, AMissingDisplayIsAnErrorNamingIt) {
    auto connection = x11::Connection::open(":987");
    ASSERT_FALSE(connection);
    EXPECT_EQ(connection.error().kind(), core::ErrorKind::unavailable);
    EXPECT_NE(connection.error().message().en.find(":987"), std::string::npos);
}

}  // namespace
}  // namespace brivanta::platform
