#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brivanta::grab {

// Start-up trace records go to standard output, one JSON object a line, when the capture's
// start-up trace is switched on (`CaptureSwitches::startup_trace`).

// The calling thread's system id, as records show it.
std::int64_t trace_thread_id();

// A counter value that may be missing: the number, or null.
nlohmann::ordered_json number_or_null(const std::optional<std::int64_t>& value);

// Writes the ordered object as one line; nothing when the line cannot be written whole.
void emit_startup_trace_line(const nlohmann::ordered_json& record);

// Writes an already formatted JSON text as one line.
void emit_startup_trace_text(const std::string& text);

}  // namespace brivanta::grab
