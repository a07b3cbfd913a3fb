/*
 * Reads a process's memory counters from the kernel's status text and works out how many threads
 * can run at once. The parallelism figure is the smaller of the machine's processor count and the
 * calling thread's affinity mask. The memory reader reports failure as an error, while the
 * processor counts fall back to 0 or 1.
 */
#include "platform/process_stats.hpp"

#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "core/file_io/bounded_read.hpp"

namespace brivanta::platform {

namespace {

// /proc/self/status is a page of short lines.
constexpr std::uint64_t kStatusBudgetBytes = 64 * 1024;

}  // namespace

core::Result<ProcessMemory> process_memory(int pid) {
    const std::string path = pid == 0 ? std::string("/proc/self/status") : fmt::format("/proc/{}/status", pid);
    BRIVANTA_TRY(const auto status,
                 core::read_file_bounded(path,
                                         {.budget_bytes = kStatusBudgetBytes,
                                          .what = {"读取进程内存", "reading the process memory"}}));
    ProcessMemory memory;
    bool resident = false, anonymous = false;
    std::istringstream lines(std::string(status.begin(), status.end()));
    for (std::string line; std::getline(lines, line);) {
        // A space in the format matches a run of blanks or tabs, so "VmRSS:   2048 kB" gives 2048,
        // stored as 2048 * 1024 = 2097152 bytes.
        unsigned long long kib = 0;
        if (std::sscanf(line.c_str(), "VmRSS: %llu kB", &kib) == 1) {
            memory.working_set_bytes = kib * 1024;
            resident = true;
        } else if (std::sscanf(line.c_str(), "RssAnon: %llu kB", &kib) == 1) {
            memory.private_bytes = kib * 1024;
            anonymous = true;
        }
    }
    // Kernel threads have neither line; a half-filled result would pass for a real count.
    if (!resident || !anonymous) {
        return core::Error::unavailable({"进程内存计数不可用", "Process memory counters are unavailable"});
    }
    return memory;
}

// The 0 asks glibc to keep no spare room at the top of the heap.
void release_free_heap_memory() { ::malloc_trim(0); }

unsigned processors_in_affinity_mask() {
    // The mask is as wide as the kernel's processor count; a set too small for it is refused with
    // EINVAL, so the set grows until the mask fits.
    for (std::size_t capacity = 1024; capacity <= 65536; capacity *= 2) {
        cpu_set_t* set = CPU_ALLOC(capacity);
        if (set == nullptr) return 0;
        const std::size_t size = CPU_ALLOC_SIZE(capacity);
        const bool read = ::sched_getaffinity(0, size, set) == 0;
        // Saved before CPU_FREE, which may change errno.
        const int failure = errno;
        const int count = read ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (read) return static_cast<unsigned>(count);
        if (failure != EINVAL) return 0;
    }
    return 0;
}

unsigned available_parallelism() {
    const unsigned machine = std::thread::hardware_concurrency();
    const unsigned mask = processors_in_affinity_mask();
    // A 0 from either source means unknown, and callers still need one worker; 16 processors with
    // a mask of 4 give 4.
    if (machine == 0 || mask == 0) return 1;
    return std::min(machine, mask);
}

}  // namespace brivanta::platform
