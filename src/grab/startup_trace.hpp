#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"

#include <nlohmann/json.hpp>

namespace brivanta::grab {

// Start-up trace records go to standard output, one JSON object a line, when the capture's
// start-up trace is switched on (`CaptureSwitches::startup_trace`).

// The calling thread's system id, as records show it.
std::int64_t trace_thread_id();

// A counter value that may be missing: the number, or null.
nlohmann::ordered_json number_or_null(const std::optional<std::int64_t>& value);

// Writes one record (its bytes, line feed included) to standard output with one write call, so
// records of parallel threads and processes sharing the pipe never interleave. No standard output:
// nothing written, no error. A record over 4,294,967,295 bytes is refused ("启动 Trace 记录过长");
// a short write is an error that names the counts.
core::Result<void> write_startup_trace(std::string_view bytes);

// Writes the ordered object as one line. A record that cannot be written whole is dropped with
// the note "启动 Trace 完整记录输出失败：" and the reason on standard error; the process goes on.
void emit_startup_trace_line(const nlohmann::ordered_json& record);

// Writes an already formatted JSON text as one line, as above.
void emit_startup_trace_text(const std::string& text);

}  // namespace brivanta::grab
