#pragma once
// `--convert-gif`: the whole video as a looping GIF, reported as one JSON line with the time of
// every stage.
#include <string>
#include <vector>

#include "core/error.hpp"

namespace brivanta::cli_heavy {

// The report line (without its line feed) of a successful conversion.
core::Result<std::string> run_gif_file_command(const std::vector<std::string>& args);

}  // namespace brivanta::cli_heavy
