#include "capture/first_surface_switches.hpp"

#include "capture/capture_failure.hpp"

namespace brivanta::capture {

FirstSurfaceSwitches first_surface_switches(const core::Environment& environment) {
    FirstSurfaceSwitches switches;
    switches.disabled = environment.startup_surface == "0";
    switches.trace_records = environment.startup_trace.has_value();
    switches.timing = environment.startup_trace == "1";
    switches.qa_case = environment.surface_qa_case;
    // The one parser of the stamp; a negative stamp is no stamp here.
    if (const auto stamp = parse_request_qpc(environment.startup_request_qpc); stamp && *stamp >= 0) {
        switches.request_qpc = static_cast<std::uint64_t>(*stamp);
    }
    return switches;
}

}  // namespace brivanta::capture
