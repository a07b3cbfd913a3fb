#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/error.hpp"

namespace brivanta::platform {

// Desktop settings that the session's settings daemon publishes (XSETTINGS: theme name, dark
// preference, fonts). Colours are left out: nothing here reads them.
using DesktopSetting = std::variant<std::int32_t, std::string>;
using DesktopSettings = std::map<std::string, DesktopSetting, std::less<>>;

// Parses the `_XSETTINGS_SETTINGS` property bytes. Malformed data is outside input: it ends the
// parse with an error rather than an assertion.
core::Result<DesktopSettings> parse_xsettings(std::span<const std::uint8_t> bytes);

// The settings of the display's settings manager; empty when no manager runs (as under Xvfb).
core::Result<DesktopSettings> read_desktop_settings();

} // namespace brivanta::platform
