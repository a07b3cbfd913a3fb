#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brivanta::capture {

// The start-up trace of a capture process: on when BRIVANTA_STARTUP_TRACE is present, whatever
// its value. Records go through `grab::emit_startup_trace_*`.

// Milliseconds from the request stamp to now; none without a stamp or for one later than now.
std::optional<double> startup_request_age_ms(std::optional<std::int64_t> request_qpc);

// A millisecond value with exactly three decimals, or "null".
std::string format_trace_ms(std::optional<double> ms);

// The entry record {"phase":"startup_entry","pid":…,"request_to_entry_ms":…}, when `trace`.
void init_startup_trace(bool trace, std::optional<std::int64_t> request_qpc);

// {"phase":"startup_stage","stage":…,"duration_ms":…}, when `trace`.
void trace_startup_stage(bool trace, std::string_view stage, double duration_ms);

}  // namespace brivanta::capture
