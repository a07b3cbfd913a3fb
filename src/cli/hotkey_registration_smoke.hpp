#pragma once

#include <string>
#include <string_view>

#include "core/error.hpp"
#include "core/json/line.hpp"

// `--hotkey-self-test`: the resident's hotkey registration slot against the display's real key
// grabs, on a connection of the test's own, with a competitor thread that holds or probes the
// combinations. Only test combinations free at the start are used, so no hotkey of the user is
// touched. Each case writes one report line; the first failing case ends the run with its message.
namespace brivanta::cli {

// The report line of one case: {"suite":"hotkey-registration","case":…,"ok":…[,"error":…]}.
std::string hotkey_case_line(std::string_view name, const core::Result<void>& outcome);

core::Result<void> run_hotkey_registration_smoke(core::json::LineSink sink);

}  // namespace brivanta::cli
