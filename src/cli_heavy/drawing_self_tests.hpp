#pragma once

#include <string_view>

#include "cli/console_output.hpp"
#include "core/error.hpp"

namespace brivanta::cli_heavy {

// Runs the self-test `option` names (one accepted by `cli::is_drawing_self_test`), its report
// lines going to `sink`.
core::Result<void> run_drawing_self_test(std::string_view option, cli::LineSink sink);

} // namespace brivanta::cli_heavy
