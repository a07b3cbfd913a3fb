#pragma once

#include <cstdint>
#include <optional>

#include <xcb/xcb.h>

#include "platform/x11/connection.hpp"

namespace brivanta::platform::x11 {

// Asks the server to tell `connection` of every change of `selection`'s owner (XFixes selection
// events: a new owner, the owner's window destroyed, the owner's client gone), through an
// input-only window of the connection's own, and waits until the server took the request. The
// number of XFixes' first event, by which the caller knows the notices among its events; none
// when the server lacks XFixes.
std::optional<std::uint8_t> watch_selection_owner(Connection& connection, xcb_atom_t selection);

// Whether `event` is a selection notice of a watch whose first event number is `first_event`.
bool is_selection_owner_notice(const xcb_generic_event_t& event, std::uint8_t first_event);

}  // namespace brivanta::platform::x11
