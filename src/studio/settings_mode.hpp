#pragma once

#include <span>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"

// `--settings` and `--history` of `lumetra-studio`: the main window on the page "--page" names,
// handed to the window another process shows for the same data directory when there is one.
namespace brivanta::studio {

core::Result<void> run_settings_mode(std::span<const std::string> args, const core::Environment& environment);

}  // namespace brivanta::studio
