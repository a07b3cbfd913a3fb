#include "capture/first_surface_switches.hpp"

#include <charconv>
#include <string_view>

namespace brivanta::capture {

namespace {

// Digits with an optional leading "+", the whole value, within 64 bits.
std::optional<std::uint64_t> parse_request_qpc(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

FirstSurfaceSwitches first_surface_switches(const core::Environment& environment) {
    FirstSurfaceSwitches switches;
    switches.disabled = environment.startup_surface == "0";
    switches.trace_records = environment.startup_trace.has_value();
    switches.timing = environment.startup_trace == "1";
    switches.qa_case = environment.surface_qa_case;
    if (environment.startup_request_qpc) switches.request_qpc = parse_request_qpc(*environment.startup_request_qpc);
    return switches;
}

}  // namespace brivanta::capture
