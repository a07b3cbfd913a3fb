#pragma once

#include "cli/cli.hpp"

namespace brivanta::cli_heavy {

// The heavy commands' table for `cli::run_cli`, as the sibling program `lumetra-cli-ocr` passes
// it; only that program links them.
const cli::HeavyCommands& full_console_commands();

}  // namespace brivanta::cli_heavy
