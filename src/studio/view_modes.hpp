#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"

// The viewing modes of `lumetra-studio`: `--view-image [file]` opens the image viewer and
// `--view-video [files…]` the video viewer, each owning the process until its window closes.
namespace brivanta::studio {

// None when the arguments name no viewing mode this program runs; otherwise the mode's outcome.
std::optional<core::Result<void>> run_view_mode_of(std::span<const std::string> args,
                                                   const core::Environment& environment);

}  // namespace brivanta::studio
