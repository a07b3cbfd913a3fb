#pragma once

#include <span>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"

// `lumetra-studio --tray-popup-standby <owner window> <owner pid> [--prewarm x,y]
// [--exit-after-present]`: waits hidden until its owner asks for the tray popup at a point, shows
// it there and reports each step to the owner with counter stamps.
namespace brivanta::settings_window {

core::Result<void> run_tray_popup_standby(std::span<const std::string> args, const core::Environment& environment);

}  // namespace brivanta::settings_window
