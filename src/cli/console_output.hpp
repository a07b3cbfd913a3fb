#pragma once

#include <string>

#include "core/error.hpp"
#include "core/json/line.hpp"

namespace brivanta::cli {

using core::json::LineSink;

// Writes to standard output and flushes, so a line is out before the process moves on.
void write_stdout(const std::string& text);

// The exit status for a command's result: 0, or 1 after printing "Lumetra：<message>" on
// standard error; a success whose output could not be written to standard output is a failure.
int exit_status_after(const core::Result<void>& result);

}  // namespace brivanta::cli
