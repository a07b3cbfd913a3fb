#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.hpp"

namespace brivanta::core {

// A failure that nobody up the call chain could take: an exception that escaped a thread, a
// background task that failed with no window to show it. Kept as the bilingual pair so it can be
// shown later in the interface language.
struct FailureRecord {
    std::int64_t qpc = 0;
    std::string thread;  // the full design name of the thread, not the kernel's 15 characters
    std::string where;   // the operation that failed
    ErrorKind kind = ErrorKind::internal;
    BilingualText message;
};

// Records the failure: keeps it among the process's recent failures and writes it as one JSON line
// (`{"_qpc":…,"event":"failure",…}`) to the diagnostics sink, stderr unless replaced.
void record_failure(std::string_view where, const Error& error);

// The most recent failures, oldest first (at most the last 64).
std::vector<FailureRecord> recent_failures();

// Replaces where failure lines go; an empty function restores stderr. For tests and for programs
// that keep a log file.
void set_failure_sink(std::function<void(const std::string& json_line)> sink);

}  // namespace brivanta::core
