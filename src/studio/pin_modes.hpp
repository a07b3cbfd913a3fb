#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"
#include "pin_window/pin_process.hpp"

// The pin modes of `lumetra-studio`: the file options that pin (a file, the clipboard) and the pin
// options (restore, session restore, a stored record) each start a pin process.
namespace brivanta::studio {

// What every pin window of this program reads: data and runtime folders, settings, the clipboard
// owner and the pin chrome.
core::Result<pin_window::PinProcessServices> pin_process_services(const core::Environment& environment);

// None when the arguments name no pin mode this program runs; otherwise the mode's outcome.
std::optional<core::Result<void>> run_pin_mode_of(std::span<const std::string> args,
                                                  const core::Environment& environment);

}  // namespace brivanta::studio
