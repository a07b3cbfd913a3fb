#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/environment.hpp"
#include "core/error.hpp"

// The pin modes of `lumetra-studio`: the file options that pin (a file, the clipboard) and the pin
// options (restore, session restore, a stored record) each start a pin process.
namespace brivanta::studio {

// None when the arguments name no pin mode this program runs; otherwise the mode's outcome.
std::optional<core::Result<void>> run_pin_mode_of(std::span<const std::string> args,
                                                  const core::Environment& environment);

}  // namespace brivanta::studio
