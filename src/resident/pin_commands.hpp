#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/error.hpp"
#include "pin/workspace/pin_control_requests.hpp"
#include "pin/workspace/pin_workspace.hpp"

// The pin commands the resident carries out itself: showing or hiding the current group's pins,
// switching groups, restoring the pins' interaction and closing them all. They work on the pin
// workspace under its lock and on the live pin windows of the processes the resident started,
// never on pins of other processes.
namespace brivanta::resident {

enum class PinBroadcast : std::uint32_t { hide = 0, show = 1, restore_interaction = 2, close_all = 3 };

// The group after (forward) or before the current one, wrapping around; none with fewer than
// two groups; an error when the current group is not among them.
core::Result<std::optional<std::string>> neighbour_group(const pin::PinWorkspace& workspace, bool forward);

// Shows the current group's live pins of `own` processes when all of them are hidden, else hides
// them all; the number of pins it affected.
core::Result<std::size_t> toggle_group_visibility(const pin::PinControlPlaces& places, std::span<const std::int32_t> own);

// Makes the next or previous group current; the workspace afterwards (unchanged and unsaved with
// fewer than two groups).
core::Result<pin::PinWorkspace> switch_pin_group(const pin::PinControlPlaces& places, bool forward);

// Applies `mode` to the live pins of `own` processes (of the current group, or of every group to
// close them all); the number of pin windows acted on.
core::Result<std::size_t> broadcast_pin_command(const pin::PinControlPlaces& places, std::span<const std::int32_t> own,
                                                PinBroadcast mode);

}  // namespace brivanta::resident
