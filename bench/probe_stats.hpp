#pragma once

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// What the benchmark probes that time other processes report: percentiles of their samples and a
// process's memory figures from /proc.
namespace brivanta::bench {

// The value at fraction `p` of the sorted samples (nearest rank); `values` must not be empty.
inline double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

// A "Name:  value kB" field of /proc/<pid>/status (VmRSS:, VmHWM:, RssAnon: …) in KiB, -1 when
// the process or the field is not there.
inline long status_kib(int pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(field)) return std::atol(line.c_str() + std::string(field).size());
    }
    return -1;
}

} // namespace brivanta::bench
