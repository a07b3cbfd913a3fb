#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/error.hpp"

// The command line of the tray popup's standby process: the owner it reports to and how it shows.
namespace brivanta::settings_window {

struct PopupAnchor {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PopupAnchor&, const PopupAnchor&) = default;
};

struct TrayPopupStandbyOptions {
    std::uint64_t owner_window = 0;
    std::uint32_t owner_pid = 0;
    // With it the popup is drawn hidden at this anchor before the show request.
    std::optional<PopupAnchor> prewarm;
    bool exit_after_present = false;
};

// `args` follows the mode argument: the owner window and process id in decimal, then
// `--prewarm x,y` and `--exit-after-present` anywhere. The errors come in the order window,
// process id, prewarm anchor.
core::Result<TrayPopupStandbyOptions> parse_tray_popup_standby_options(std::span<const std::string> args);

}  // namespace brivanta::settings_window
