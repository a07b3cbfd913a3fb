#pragma once

#include <filesystem>
#include <string>

#include "core/error.hpp"

// The recording window's built-in self-test: a real window over a region of the primary screen,
// its notice line, a real 1.6-second recording, stop, the preview playing, re-record and close,
// each step checked against the window's state. The settings come from `data_dir`, handed to the
// window, never through the environment of a process whose threads run.
namespace brivanta::selftest {

// The report, one line of JSON ending in `"ok":true`; or the first failed step's text.
core::Result<std::string> run_recording_ui_smoke(const std::filesystem::path& data_dir);

}  // namespace brivanta::selftest
