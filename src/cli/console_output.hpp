#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/json/line.hpp"

namespace brivanta::cli {

using core::json::LineSink;

// Writes to standard output and flushes, so a line is out before the process moves on.
void write_stdout(const std::string& text);

// Text from outside (arguments, file names, decoded codes) made safe to print on a terminal: a
// control character in it could move the cursor, retitle the window or hide what follows. C0
// controls, DEL and bytes that are not well-formed UTF-8 become "\xNN", C1 controls "\u00NN";
// well-formed UTF-8 text in any script stays as it is. Our own texts hold no control character,
// so a whole message may pass through it.
std::string console_text(std::string_view text);

// The exit status for a command's result: 0, or 1 after printing "Lumetra：<message>" on
// standard error (the message through `console_text`); a success whose output could not be
// written to standard output is a failure.
int exit_status_after(const core::Result<void>& result);

}  // namespace brivanta::cli
