/*
 * Formats the start-up trace lines as JSON text and does the time arithmetic behind them.
 */
#include "capture/startup_records.hpp"

#include <unistd.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/time.hpp"
#include "grab/startup_trace.hpp"

namespace brivanta::capture {

std::optional<double> startup_request_age_ms(std::optional<std::int64_t> request_qpc) {
    if (!request_qpc) return std::nullopt;
    const std::int64_t now = core::qpc_now();
    // A stamp equal to now passes and gives 0.0; a later one would give a negative age.
    if (now <= 0 || *request_qpc > now) return std::nullopt;
    // Ticks are subtracted as integers before the conversion, which keeps small differences exact.
    // A gap of half the frequency gives 500.0.
    return static_cast<double>(now - *request_qpc) * 1000.0 / static_cast<double>(core::kQpcFrequency);
}

// 1.5 gives "1.500". The text goes into the records unquoted, so a missing value reads as a JSON
// null.
std::string format_trace_ms(std::optional<double> ms) { return ms ? fmt::format("{:.3f}", *ms) : "null"; }

void init_startup_trace(bool trace, std::optional<std::int64_t> request_qpc) {
    if (!trace) return;
    grab::emit_startup_trace_text(fmt::format(R"({{"phase":"startup_entry","pid":{},"request_to_entry_ms":{}}})",
                                              ::getpid(), format_trace_ms(startup_request_age_ms(request_qpc))));
}

void trace_startup_stage(bool trace, std::string_view stage, double duration_ms) {
    if (!trace) return;
    // dump() adds the quotes and escapes the stage name, so the format string has none around it.
    grab::emit_startup_trace_text(fmt::format(R"({{"phase":"startup_stage","stage":{},"duration_ms":{}}})",
                                              nlohmann::json(stage).dump(), format_trace_ms(duration_ms)));
}

}  // namespace brivanta::capture
