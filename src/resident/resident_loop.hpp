#pragma once

#include <span>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"

namespace brivanta::resident {

struct ResidentRun {
    bool idle_probe = false;
    bool smoke = false;
};

// The whole life of the resident tray program: one instance per user and display (a second
// start hands its request to the first and ends), the message window every other process talks
// to, the tray icon, the global hotkeys, the standby capture worker, and one event loop on this
// thread until a close request; then everything is torn down in a fixed order. Needs the Qt
// application of the process to exist.
core::Result<void> run_resident_loop(std::span<const std::string> args, const core::Environment& environment,
                                     const ResidentRun& run = {});

}  // namespace brivanta::resident
