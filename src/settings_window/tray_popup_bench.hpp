#pragma once

#include <span>
#include <string>

#include "core/error.hpp"

// `lumetra-studio --tray-popup-bench [--runs n] [--settle-ms n] [--prewarm]`: starts tray popup
// standby processes one after another as their owner, asks each for the popup beside the
// notification area and prints one JSON line per run and a summary of the presented times.
namespace brivanta::settings_window {

core::Result<void> bench_tray_popup(std::span<const std::string> args);

}  // namespace brivanta::settings_window
