#pragma once

#include "capture/first_surface_switches.hpp"
#include "capture/surface_handover.hpp"

// The first surface as the capture run drives it: the launcher a program wires into its run.
namespace brivanta::capture {

// Completes the freeze's launch with the process's switches and the capture-failure records,
// starts the surface (or wakes the standby's warm one) and wraps its handle for the run.
FirstSurfaceLauncher first_surface_launcher(FirstSurfaceSwitches switches);

}  // namespace brivanta::capture
