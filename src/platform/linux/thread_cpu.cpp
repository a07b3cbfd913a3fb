#include "platform/thread_cpu.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brivanta::platform {

using core::Error;

namespace {

const core::BilingualText kReadingStartTime{"读取线程启动时间", "Reading the thread's start time"};
const core::BilingualText kReadingUsage{"读取线程 CPU 用量", "Reading the thread's CPU usage"};
const core::BilingualText kReadingCounter{"读取线程周期计数器", "Reading the thread's cycle counter"};

std::uint64_t timeval_100ns(const timeval& t) {
    return static_cast<std::uint64_t>(t.tv_sec) * 10'000'000 + static_cast<std::uint64_t>(t.tv_usec) * 10;
}

// The thread's start time from /proc (field 22, clock ticks since boot). It never changes, so each
// thread reads it once.
Result<std::uint64_t> thread_start_100ns() {
    thread_local std::optional<Result<std::uint64_t>> cached;
    if (cached) return *cached;
    const auto read = []() -> Result<std::uint64_t> {
        const core::UniqueFd file(::open("/proc/thread-self/stat", O_RDONLY | O_CLOEXEC));
        if (!file) return Error::from_errno(errno, kReadingStartTime);
        // The kernel writes the whole line in one read; it ends well inside the buffer.
        char line[1024] = {};
        ssize_t got = -1;
        do {
            got = ::read(file.get(), line, sizeof line - 1);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return Error::from_errno(got < 0 ? errno : EIO, kReadingStartTime);
        // The command name (field 2) may hold spaces and parentheses: count from its last ')'.
        const char* rest = std::strrchr(line, ')');
        unsigned long long start = 0;
        if (rest == nullptr ||
            std::sscanf(rest + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                        &start) != 1) {
            return Error::from_errno(EPROTO, kReadingStartTime);
        }
        const long ticks = ::sysconf(_SC_CLK_TCK);
        if (ticks <= 0) return Error::from_errno(EINVAL, kReadingStartTime);
        return start * 10'000'000 / static_cast<std::uint64_t>(ticks);
    };
    cached = read();
    return *cached;
}

// A user-mode cycle counter of the calling thread, or the errno of perf_event_open (no processor
// counter in a virtual machine, or perf_event_paranoid forbidding it).
Result<core::UniqueFd> open_cycle_counter() {
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_CPU_CYCLES;
    // Counting the kernel as well needs privileges that a desktop program does not have.
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    core::UniqueFd fd(
        static_cast<int>(::syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC)));
    if (!fd) return Error::from_errno(errno, {"打开线程周期计数器", "Opening the thread's cycle counter"});
    return fd;
}

Result<std::uint64_t> read_counter(int fd) {
    std::uint64_t value = 0;
    const ssize_t got = ::read(fd, &value, sizeof value);
    if (got < 0) return Error::from_errno(errno, kReadingCounter);
    if (got != sizeof value) return Error::from_errno(EIO, kReadingCounter);
    return value;
}

// The thread's own cycle counter, opened by its first request and closed when it ends.
struct ThreadCycleCounter {
    Result<core::UniqueFd> fd = open_cycle_counter();
};

thread_local int attached_profiles = 0;

}  // namespace

std::uint32_t current_thread_id() { return static_cast<std::uint32_t>(::gettid()); }

Result<ThreadTimes> current_thread_times() {
    BRIVANTA_TRY(const std::uint64_t start, thread_start_100ns());
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0) return Error::from_errno(errno, kReadingUsage);
    return ThreadTimes{start, timeval_100ns(usage.ru_stime), timeval_100ns(usage.ru_utime)};
}

Result<std::uint64_t> current_thread_cycles() {
    thread_local ThreadCycleCounter counter;
    if (!counter.fd) return counter.fd.error();
    return read_counter(counter.fd->get());
}

Result<ThreadProfile> ThreadProfile::enable() {
    BRIVANTA_TRY(auto fd, open_cycle_counter());
    ++attached_profiles;
    return ThreadProfile(std::move(fd), current_thread_id());
}

bool ThreadProfile::enabled_on_this_thread() { return attached_profiles > 0; }

ThreadProfile::ThreadProfile(ThreadProfile&& other) noexcept
    : fd_(std::move(other.fd_)), thread_id_(other.thread_id_) {}

ThreadProfile& ThreadProfile::operator=(ThreadProfile&& other) noexcept {
    if (this != &other) {
        (void)disable();
        fd_ = std::move(other.fd_);
        thread_id_ = other.thread_id_;
    }
    return *this;
}

ThreadProfile::~ThreadProfile() { (void)disable(); }

Result<ThreadProfileReading> ThreadProfile::read() const {
    if (!fd_) return Error::from_errno(EBADF, kReadingCounter);
    BRIVANTA_TRY(const std::uint64_t cycles, read_counter(fd_.get()));
    rusage usage{};
    if (::getrusage(RUSAGE_THREAD, &usage) != 0) return Error::from_errno(errno, kReadingUsage);
    return ThreadProfileReading{static_cast<std::uint64_t>(usage.ru_nvcsw) + static_cast<std::uint64_t>(usage.ru_nivcsw),
                                cycles};
}

int ThreadProfile::disable() {
    if (!fd_) return 0;
    // Only the thread that attached the profile counts it; a profile dropped elsewhere still
    // detaches its counter.
    if (thread_id_ == current_thread_id()) --attached_profiles;
    return fd_.close();
}

}  // namespace brivanta::platform
