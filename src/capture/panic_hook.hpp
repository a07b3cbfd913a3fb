#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brivanta::capture {

// The process-wide panic hook: an exception that escapes a thread body (every thread starts as a
// `core::NamedThread`), or anything that reaches `std::terminate`, leaves a capture-failure record
// with stage "panic", the thread, the message and a backtrace, before the usual handling runs
// (the thread's failure record, or the terminate handler installed before, which aborts).
// Installs once per process; later calls do nothing. The program entry calls it first of all.
void install_capture_panic_hook();

// Writes one panic record for the calling thread (what both paths of the hook call).
// `message` is none for a payload that is not text.
void record_capture_panic(std::optional<std::string_view> message, std::string_view thread);

// The calling thread's name for a panic record: its design name, or "<unnamed>".
std::string panic_thread_name();

}  // namespace brivanta::capture
