#pragma once

#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace brivanta::cli_heavy {

// The console's file options (`--view-image`, `--pin-file`, `--pin-clipboard`, … with `--at`):
// checks the request and the files it names, then runs `lumetra-studio` with the same request and
// waits for it. A list without a file option is not a file command.
core::Result<cli::FileLaunchOutcome> launch_studio_and_wait(const std::vector<std::string>& args);

}  // namespace brivanta::cli_heavy
