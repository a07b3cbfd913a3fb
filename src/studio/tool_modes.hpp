#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"

// The file options that open an image tool: `--open-tool <kind> files…` runs one tool window,
// `--image-tools file` the image tools window on one file.
namespace brivanta::studio {

// None when the arguments name no tool; otherwise the tool application's outcome.
std::optional<core::Result<void>> run_tool_mode_of(std::span<const std::string> args,
                                                   const core::Environment& environment);

}  // namespace brivanta::studio
