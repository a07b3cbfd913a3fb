#pragma once

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/file_io/unique_fd.hpp"

namespace brivanta::platform {

using core::Result;

struct SpawnOptions {
    std::filesystem::path program;          // an absolute path; no PATH search, no shell
    std::vector<std::string> arguments;     // argv[1…]
    std::vector<std::string> environment_overrides;  // "NAME=value", on top of ours
    // Descriptors the child gets as its standard input and output (-1 keeps ours), for a child
    // that is handed data or reports back through a pipe.
    int standard_input = -1;
    int standard_output = -1;
};

// A child process started from an argument vector. Waiting uses a pidfd, so a recycled pid can
// never be mistaken for our child. Dropping the object does not stop the child, nor reap it: a
// child that ends unwaited stays a zombie until this process ends. Start a program nobody waits
// for with `start_detached`.
class Process {
public:
    static Result<Process> spawn(const SpawnOptions& options);

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    int pid() const { return pid_; }

    // The exit code once the child ended (128 + n for a child killed by signal n), or nullopt when
    // it is still running after `timeout_ms` (0 polls; nullopt waits without limit).
    Result<std::optional<int>> wait(std::optional<int> timeout_ms);

    Result<void> kill(int signal_number = SIGKILL);

private:
    Process(int pid, core::UniqueFd pidfd) : pid_(pid), pidfd_(std::move(pidfd)) {}

    int pid_ = -1;
    core::UniqueFd pidfd_;
    std::optional<int> exit_code_;
};

// Starts a program that nobody here waits for (a viewer opened from another window): it runs on
// after we end, and it is never our child, so it can never linger as a zombie of this process
// however long we live. A short-lived helper child starts it and exits at once, and is reaped
// before the call returns; the program is then the child of the system's reaper. Arguments,
// environment, standard streams, signal state and descriptors are as for `Process::spawn`, and a
// program that cannot be started is an error here, as there. Returns the program's pid, for
// reports only: not being our child, the number may name another process once it ends.
Result<int> start_detached(const SpawnOptions& options);

// Replaces the running program with `options.program` in the same process (same pid, standard
// streams and folder). Returns only when that failed, with the reason.
core::Error replace_process(const SpawnOptions& options);

// A program that sits beside the running one (found from /proc/self/exe).
Result<std::filesystem::path> sibling_program_path(std::string_view name);

}  // namespace brivanta::platform
