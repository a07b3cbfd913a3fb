#pragma once

#include <cstdint>
#include <filesystem>

#include "core/error.hpp"

// The start-up probe's process side: the two flags the capture window's first-frame acceptance
// sets, and the exit check that prints the "startup_recycle" line once the capture run returned.
namespace brivanta::capture {

// Set by the acceptance: the first frame passed its checks; the Escape press was posted.
void set_startup_probe_ready();
void set_startup_probe_cancel_requested();
// Clears both when the acceptance is armed.
void clear_startup_probe_flags();

// Whether the capture session mutex can be taken in `runtime_dir` (taken and given back at once):
// true when no capture holds it.
bool capture_session_free(const std::filesystem::path& runtime_dir);

// Prints {"phase":"startup_recycle",…} with the flags, whether the session mutex was given back
// and the milliseconds since `started_qpc`. An error when the mutex is still held, or when the run
// succeeded without both flags.
core::Result<void> verify_startup_probe_exit(std::int64_t started_qpc, bool capture_succeeded,
                                             const std::filesystem::path& runtime_dir);

}  // namespace brivanta::capture
