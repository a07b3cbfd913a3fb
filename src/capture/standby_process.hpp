#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "capture/capture_run.hpp"
#include "capture/standby_controller.hpp"
#include "core/environment.hpp"

namespace brivanta::capture {

// The arguments after "--capture-standby": resident pid, resident window, standby token (> 0),
// resident instance token (≠ 0).
struct StandbyArguments {
    std::uint32_t resident_pid = 0;
    std::uint64_t resident_window = 0;
    std::int64_t standby_token = 0;
    std::uint64_t resident_instance_token = 0;
};
core::Result<StandbyArguments> parse_standby_arguments(std::span<const std::string> args);

// The one request a standby process serves.
struct StandbyRequest {
    bool fullscreen = false;
    bool all_screens = false;
    std::uint32_t quick_action_code = 0;
    std::int64_t request_qpc = 0;
};

class StandbyInstance;

// Waits, without using the processor, for exactly one capture request: nullopt when the instance
// stopped or the resident program went away first.
core::Result<std::optional<StandbyRequest>> run_standby_process(StandbyInstance& instance);

// The standby mode of the GUI entry: the wait, then the ordinary capture run with the request,
// then the controller finished. Failures are recorded ("standby_capture", "standby_session"),
// never a stop of the instance itself.
core::Result<void> run_capture_standby(std::span<const std::string> args, CaptureRunContext context,
                                       const core::Environment& environment);

}  // namespace brivanta::capture
