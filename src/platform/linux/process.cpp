#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "core/time.hpp"

extern char** environ;

namespace brivanta::platform {

using core::BilingualText;
using core::Error;

namespace {

// Our environment with the overrides applied (an override replaces a variable of the same name).
std::vector<std::string> merged_environment(const std::vector<std::string>& overrides) {
    std::map<std::string, std::string> by_name;
    auto add = [&](std::string_view entry) {
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos) return;
        by_name[std::string(entry.substr(0, equals))] = std::string(entry);
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) add(*entry);
    for (const auto& entry : overrides) add(entry);
    std::vector<std::string> result;
    result.reserve(by_name.size());
    for (auto& [name, entry] : by_name) result.push_back(std::move(entry));
    return result;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

int exit_code_of(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return info.si_status;
    return 128 + info.si_status;  // killed or dumped: the shell's convention
}

// The argument and environment vectors of a program start, owned together with the strings
// their pointers point into.
struct StartVectors {
    std::vector<std::string> argv_strings;
    std::vector<std::string> env_strings;
    std::vector<char*> argv;
    std::vector<char*> envp;
};

Result<StartVectors> start_vectors(const SpawnOptions& options) {
    const std::string program = options.program.string();
    if (!options.program.is_absolute()) {
        return Error::bad_input({fmt::format("程序路径“{}”不是绝对路径", program),
                                 fmt::format("The program path \"{}\" is not absolute", program)});
    }
    StartVectors vectors;
    vectors.argv_strings.push_back(program);
    vectors.argv_strings.insert(vectors.argv_strings.end(), options.arguments.begin(),
                                options.arguments.end());
    vectors.env_strings = merged_environment(options.environment_overrides);
    vectors.argv = pointers_to(vectors.argv_strings);
    vectors.envp = pointers_to(vectors.env_strings);
    return vectors;
}

BilingualText starting_program(const std::string& program) {
    return {fmt::format("启动程序“{}”", program), fmt::format("Starting the program \"{}\"", program)};
}


// What a child starts with besides its vectors: default handling and no blocked signal (an ignored
// or blocked SIGTERM would survive exec and make the child unstoppable), and only the standard
// streams, since any fd a library opened without O_CLOEXEC would otherwise reach it.
class SpawnSetup {
public:
    explicit SpawnSetup(const SpawnOptions& options) {
        ::posix_spawnattr_init(&attributes_);
        sigset_t signals;
        sigemptyset(&signals);
        ::posix_spawnattr_setsigmask(&attributes_, &signals);
        // Every signal, the C library's own two included: sigfillset leaves those out, and its
        // spawn would then hand them to the program ignored.
        std::memset(&signals, 0xFF, sizeof signals);
        ::posix_spawnattr_setsigdefault(&attributes_, &signals);
        ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        ::posix_spawn_file_actions_init(&actions_);
        if (options.standard_input >= 0)
            ::posix_spawn_file_actions_adddup2(&actions_, options.standard_input, STDIN_FILENO);
        if (options.standard_output >= 0)
            ::posix_spawn_file_actions_adddup2(&actions_, options.standard_output, STDOUT_FILENO);
        ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        ::posix_spawn_file_actions_destroy(&actions_);
        ::posix_spawnattr_destroy(&attributes_);
    }

    const posix_spawnattr_t* attributes() const { return &attributes_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    posix_spawnattr_t attributes_;
    posix_spawn_file_actions_t actions_;
};

// What the helper of `start_detached` shares with its parent. It runs in the parent's memory
// (CLONE_VM) while the calling thread waits (CLONE_VFORK), so it reads the prepared start where
// it lies and leaves the outcome there: the program's pid, or -errno when it could not start.
struct DetachedStart {
    const char* program = nullptr;
    const SpawnSetup* setup = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    int outcome = 0;
};

// The helper: it starts the program as its own child and exits at once, so the program loses its
// parent and the system's reaper adopts it. Sharing the memory instead of forking a copy of it
// spares the copy of every page table of a large process (milliseconds, during which the
// process's other threads cannot fault a page in); everything it uses was prepared before.
int run_detached_helper(void* shared) {
    auto& start = *static_cast<DetachedStart*>(shared);
    pid_t program = -1;
    const int status =
        ::posix_spawn(&program, start.program, start.setup->actions(), start.setup->attributes(), start.argv, start.envp);
    start.outcome = status == 0 ? program : -status;
    return 0;
}

// The helper's own stack: posix_spawn runs the program's start on a stack of its own.
constexpr std::size_t kHelperStackBytes = 256 * 1024;

}  // namespace

Result<Process> Process::spawn(const SpawnOptions& options) {
    BRIVANTA_TRY(auto vectors, start_vectors(options));
    const std::string program = options.program.string();
    const SpawnSetup setup(options);
    pid_t pid = -1;
    const int status = ::posix_spawn(&pid, program.c_str(), setup.actions(), setup.attributes(),
                                     vectors.argv.data(), vectors.envp.data());
    if (status != 0) {
        return Error::from_errno(status, starting_program(program));
    }
    core::UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd) {
        const int reason = errno;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return Error::from_errno(reason, {"打开子进程句柄", "Opening the child process handle"});
    }
    return Process(pid, std::move(pidfd));
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pidfd_(std::move(other.pidfd_)),
      exit_code_(other.exit_code_) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        pid_ = std::exchange(other.pid_, -1);
        pidfd_ = std::move(other.pidfd_);
        exit_code_ = other.exit_code_;
    }
    return *this;
}

Process::~Process() = default;

Result<std::optional<int>> Process::wait(std::optional<int> timeout_ms) {
    if (exit_code_) return exit_code_;
    if (!pidfd_) return Error::internal("进程对象已被移走");
    const std::int64_t deadline =
        timeout_ms ? core::qpc_now() + static_cast<std::int64_t>(*timeout_ms) * 1'000'000 : 0;
    for (;;) {
        int wait_ms = -1;
        if (timeout_ms) {
            const std::int64_t left = deadline - core::qpc_now();
            wait_ms = left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
        }
        pollfd fd{pidfd_.get(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, wait_ms);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno, {"等待子进程", "Waiting for the child process"});
        }
        if (ready == 0) return std::optional<int>();
        siginfo_t info{};
        if (::waitid(P_PIDFD, static_cast<id_t>(pidfd_.get()), &info, WEXITED) != 0) {
            if (errno == EINTR) continue;
            return Error::from_errno(errno, {"读取子进程的退出状态", "Reading the child's exit status"});
        }
        exit_code_ = exit_code_of(info);
        return exit_code_;
    }
}

Result<void> Process::kill(int signal_number) {
    if (exit_code_) return core::ok();
    if (::syscall(SYS_pidfd_send_signal, pidfd_.get(), signal_number, nullptr, 0) != 0 &&
        errno != ESRCH) {
        return Error::from_errno(errno, {fmt::format("向进程 {} 发送信号", pid_),
                                         fmt::format("Signalling the process {}", pid_)});
    }
    return core::ok();
}

Result<int> start_detached(const SpawnOptions& options) {
    BRIVANTA_TRY(auto vectors, start_vectors(options));
    const std::string program = options.program.string();
    const SpawnSetup setup(options);
    DetachedStart start{program.c_str(), &setup, vectors.argv.data(), vectors.envp.data(), 0};
    const auto stack = std::make_unique<std::byte[]>(kHelperStackBytes);
    // No handler of ours may run in the helper, which shares this thread's memory and state.
    sigset_t all, previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t helper = ::clone(run_detached_helper, stack.get() + kHelperStackBytes, CLONE_VM | CLONE_VFORK | SIGCHLD, &start);
    const int clone_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (helper < 0) return Error::from_errno(clone_error, starting_program(program));
    while (::waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (start.outcome < 0) return Error::from_errno(-start.outcome, starting_program(program));
    if (start.outcome == 0) return Error::internal(fmt::format("启动程序“{}”的辅助进程未报告结果", program));
    return start.outcome;
}

Error replace_process(const SpawnOptions& options) {
    auto vectors = start_vectors(options);
    if (!vectors) return std::move(vectors).error();
    // The new program gets the same streams but not this one's stdio buffers: what was written and
    // not yet flushed would vanish with them.
    std::fflush(nullptr);
    ::execve(vectors->argv_strings.front().c_str(), vectors->argv.data(), vectors->envp.data());
    return Error::from_errno(errno, starting_program(vectors->argv_strings.front()));
}

Result<std::filesystem::path> sibling_program_path(std::string_view name) {
    std::error_code ec;
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return Error::from_errno(ec.value(), {"查找本程序的位置", "Finding this program's location"});
    }
    return self.parent_path() / name;
}

}  // namespace brivanta::platform
