/*
 * Watches a process through a pidfd and carries wake-ups through an eventfd. A pidfd stays tied to
 * one process, so a watch cannot drift to a later process that reuses the pid. Both descriptors
 * turn readable when there is something to report.
 */
#include "platform/process_watch.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include <fmt/format.h>

namespace brivanta::platform {

using core::Error;

Result<ProcessWatch> ProcessWatch::open(int pid) {
    if (pid <= 0) return Error::not_found({fmt::format("进程 {} 不存在", pid), fmt::format("No process {}", pid)});
    core::UniqueFd fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!fd) {
        const int reason = errno;
        if (reason == ESRCH) return Error::not_found({fmt::format("进程 {} 不存在", pid), fmt::format("No process {}", pid)});
        return Error::from_errno(reason, {"打开进程句柄", "Opening a process handle"});
    }
    return ProcessWatch(pid, std::move(fd));
}

Result<bool> ProcessWatch::ended() const {
    pollfd entry{fd_.get(), POLLIN, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, 0);
        // The timeout of 0 makes this a check, not a wait: 0 means still running, 1 means the
        // pidfd is readable because the process has ended.
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return Error::from_errno(errno, {"等待进程", "Waiting for a process"});
    }
}

Result<ProcessWatch> ProcessWatch::duplicate() const {
    core::UniqueFd copy(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!copy) return Error::from_errno(errno, {"复制进程句柄", "Duplicating a process handle"});
    return ProcessWatch(pid_, std::move(copy));
}

// Signal 0 delivers nothing and just checks the target; EPERM means it exists but may not be
// signalled. To kill, 0 and negative numbers address groups, so they are ruled out first.
bool process_exists(int pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

Result<WakeEvent> WakeEvent::create() {
    core::UniqueFd fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!fd) return Error::from_errno(errno, {"创建唤醒事件", "Creating a wake event"});
    return WakeEvent(std::move(fd));
}

Result<void> WakeEvent::signal() const {
    const std::uint64_t one = 1;
    // EAGAIN means the counter is full, so a wake is already pending.
    if (::write(fd_.get(), &one, sizeof one) != static_cast<ssize_t>(sizeof one) && errno != EAGAIN) {
        return Error::from_errno(errno, {"触发唤醒事件", "Signalling a wake event"});
    }
    return core::ok();
}

// Reading resets the counter: three signals before one take give a single true, and the next take
// gives false.
bool WakeEvent::take() const {
    std::uint64_t count = 0;
    return ::read(fd_.get(), &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

}  // namespace brivanta::platform
