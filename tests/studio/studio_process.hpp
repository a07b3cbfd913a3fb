/*
 * Starts the program under test as a child process in a folder of its own and lets a test wait for
 * it, read its output and find its window on the X display. A test constructs Studio, polls for
 * the window, drives it through shell commands, then calls wait. The log and output files are read
 * back through the same shell helper, at any time during or after the run.
 */
#pragma once

// A lumetra-studio process for the studio's display tests, and the shell and window-property
// helpers they read the display with.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace brivanta::studio::display {

using namespace std::chrono_literals;

// The program sits one directory above the test binary's: /b/tests/t gives /b/lumetra-studio.
inline std::filesystem::path studio_program() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "lumetra-studio";
}

inline std::string shell(const std::string& command) {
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
        // The inherited BRIVANTA_ variables and runtime folder are dropped, so the child sees only
        // the values set here and by the test.
        for (char** e = environ; *e != nullptr; ++e) {
            if (std::strncmp(*e, "BRIVANTA_", 9) != 0 && std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env_text.emplace_back(*e);
        }
        std::vector<char*> env;
        // Pointers are taken only once env_text is complete, because a later push_back could move
        // the strings they point into.
        for (auto& text : env_text) env.push_back(text.data());
        env.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC empties an existing file, so two instances sharing a folder need different
        // names.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        EXPECT_EQ(::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
    }
    // A child already reaped by wait is left alone, since its pid may belong to another process by
    // then.
    ~Studio() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The exit status, or none when the process still runs after `limit`.
    std::optional<int> wait(std::chrono::milliseconds limit) {
        // The deadline is checked after a poll, so even a zero limit notices a child that has
        // already exited.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!status_) {
            int raw = 0;
            if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
                // Death by a signal is reported as the shell does: SIGKILL, 9, gives 137.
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
    // Empty until wait reaps the child; later calls return the stored value without another
    // waitpid.
    std::optional<int> status_;
};

// The ready first surface among the root's children, found by its title and its ready property
// the way xwininfo and xprop show them; empty after 5 seconds.
inline std::string find_ready_surface() {
    for (int i = 0; i < 500; ++i) {
        const std::string ids = shell("xwininfo -root -children 2>/dev/null | awk '/快速框选/ {print $1}'");
        std::size_t start = 0;
        while (start < ids.size()) {
            const auto end = ids.find('\n', start);
            // Without a final newline the count is larger than what remains, and substr stops at
            // the end.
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

}  // namespace brivanta::studio::display
