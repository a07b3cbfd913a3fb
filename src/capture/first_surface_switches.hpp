#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/environment.hpp"

namespace brivanta::capture {

// The environment switches the first surface reads, taken from the process's `Environment` by
// the program entry and handed down.
struct FirstSurfaceSwitches {
    // BRIVANTA_STARTUP_SURFACE is exactly "0": no first surface at all.
    bool disabled = false;
    // BRIVANTA_STARTUP_TRACE is present (any value): the start-up trace records are written.
    bool trace_records = false;
    // BRIVANTA_STARTUP_TRACE is exactly "1": stage durations and stamps are measured too.
    bool timing = false;
    // BRIVANTA_SURFACE_QA_CASE, compared whole and case-sensitively by its users.
    std::optional<std::string> qa_case;
    // BRIVANTA_STARTUP_REQUEST_QPC as `parse_request_qpc` reads it; absent when unset, not a
    // number or negative.
    std::optional<std::uint64_t> request_qpc;
};

FirstSurfaceSwitches first_surface_switches(const core::Environment& environment);

}  // namespace brivanta::capture
