#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the benchmark probes that time other processes report: percentiles of their samples and a
// process's memory figures and wake-ups from /proc.
namespace brivanta::bench {

// The value at fraction `p` of the sorted samples (nearest rank); `values` must not be empty.
inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// A "Name:  value kB" field of a /proc/<pid> file in KiB, -1 when the process or the field is not
// there.
inline long proc_file_kib(int pid, const char* file, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(field)) return std::atol(line.c_str() + std::string(field).size());
    }
    return -1;
}

// Of /proc/<pid>/status: VmRSS:, VmHWM:, RssAnon: …
inline long status_kib(int pid, const char* field) { return proc_file_kib(pid, "status", field); }

// Times the process's threads were scheduled in, summed over its threads (each is a wake-up of
// a sleeping thread or a turn after being preempted; an idle process has only the former).
inline std::uint64_t wake_ups(int pid) {
    std::uint64_t total = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        std::uint64_t run_ns = 0, wait_ns = 0, slices = 0;
        if (in >> run_ns >> wait_ns >> slices) total += slices;
    }
    return total;
}

// One thread's context switches from /proc/<pid>/task/<tid>/status: the times it gave the processor
// up to wait (voluntary) and was taken off it (involuntary). An idle thread's count grows only when
// something wakes it.
struct ThreadSwitches {
    std::string name;
    std::uint64_t tid = 0;
    std::uint64_t switches = 0;
};

inline std::vector<ThreadSwitches> thread_switches(int pid) {
    std::vector<ThreadSwitches> threads;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        ThreadSwitches thread;
        thread.tid = std::strtoull(task.path().filename().c_str(), nullptr, 10);
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, thread.name);
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
                thread.switches += std::strtoull(line.c_str() + line.find(':') + 1, nullptr, 10);
        }
        threads.push_back(std::move(thread));
    }
    return threads;
}

// The process's context switches summed over its threads.
inline std::uint64_t context_switches(int pid) {
    std::uint64_t total = 0;
    for (const auto& thread : thread_switches(pid)) total += thread.switches;
    return total;
}

// A child of `parent` whose command line holds `argument`, if one runs.
inline std::optional<int> child_with_argument(int parent, std::string_view argument) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream status(entry.path() / "status");
        long parent_pid = -1;
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("PPid:")) parent_pid = std::atol(line.c_str() + 5);
        }
        if (parent_pid != parent) continue;
        std::ifstream command(entry.path() / "cmdline");
        const std::string words((std::istreambuf_iterator<char>(command)), std::istreambuf_iterator<char>());
        if (words.find(argument) != std::string::npos) return std::atoi(name.c_str());
    }
    return std::nullopt;
}

} // namespace brivanta::bench
