#pragma once

#include <functional>
#include <optional>
#include <string>

#include "capture/capture_run.hpp"
#include "capture/first_surface.hpp"
#include "core/environment.hpp"
#include "core/error.hpp"
#include "platform/runtime_dir.hpp"

// The cases of `lumetra-studio --startup-surface-smoke`, chosen by BRIVANTA_SURFACE_QA_CASE
// (compared whole and case-sensitively): "ddb-readback" runs the device-bitmap read-back fixture,
// "native" observes one cold first surface, anything else runs one capture in the start-up
// surface self-test mode and checks how it ended.
namespace brivanta::selftest {

using core::Result;

enum class StartupSurfaceCase { DdbReadback, Native, CaptureRun };
StartupSurfaceCase startup_surface_case(const std::optional<std::string>& qa_case);

struct StartupSurfaceCaseInputs {
    core::Environment environment;
    // One capture run in the start-up surface self-test mode, with what it left at its end; the
    // program entry wires in its capture run.
    std::function<Result<capture::CaptureRunExit>()> run_capture_case;
};
Result<void> run_startup_surface_case(const StartupSurfaceCaseInputs& inputs);

// The exit checks of that run: it entered the capture window's session, the first surface it
// started has ended with its window thread, and the capture session mutex is free again.
Result<void> verify_startup_surface_session_exit(const capture::CaptureRunExit& exit,
                                                 const platform::RuntimeDirInputs& runtime);

// What must be gone once a first surface ended: its window, its thread, and the capture session
// mutex (`Local\Brivanta.MVP.Capture`) must be free. Writes the "surface_early_cancel_recycled"
// line on success.
struct SurfaceRecycling {
    platform::NativeWindow window = 0;
    std::uint64_t token = 0;
    const capture::FirstSurfaceHandle* handle = nullptr;
    platform::RuntimeDirInputs runtime;
};
Result<void> check_first_surface_recycling(const SurfaceRecycling& surface);

// One cold first surface over a synthetic frozen desktop the size of the display: launched, shown
// with its frozen pixels read back from the window, closed, and checked recycled
// ("startup_surface_native_complete").
Result<void> observe_first_surface_cold(const capture::FirstSurfaceSwitches& switches, const platform::RuntimeDirInputs& runtime);

}  // namespace brivanta::selftest
