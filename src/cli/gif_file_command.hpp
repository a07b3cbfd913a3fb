#pragma once
// The arguments of `--convert-gif <video> --output <file.gif> [--gif-fps N]`.
#include <cstdint>
#include <span>
#include <string>

#include "core/error.hpp"

namespace brivanta::cli {

struct GifFileCommand {
    std::string source;
    std::string output;
    std::uint32_t fps = 15;
};

// `args` begins with "--convert-gif".
core::Result<GifFileCommand> parse_gif_file_command(std::span<const std::string> args);

}  // namespace brivanta::cli
