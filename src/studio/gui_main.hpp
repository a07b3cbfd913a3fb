#pragma once

#include <span>
#include <string>

#include "core/environment.hpp"

namespace brivanta::studio {

// Exit statuses: a job that succeeded, one that failed with its reported error, a job whose
// subsystem this build does not have yet (said on standard error), and a command line with an
// option the program does not know (said on standard error, no box: nothing was started).
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitNotBuilt = 2;
inline constexpr int kExitUsage = 2;

// The GUI program's label in its standard-error lines: "Lumetra Studio：<text>".
inline constexpr char kStudioLabel[] = "Studio";

// The process entry of `lumetra-studio`: installs the panic hook and the start-up trace, reads the
// command line once, runs exactly one job on the calling thread and turns its error into one line
// on standard error, the error box (not in self-tests nor in the first-argument modes) and the
// exit status.
int gui_main(std::span<const std::string> args, const core::Environment& environment);

}  // namespace brivanta::studio
