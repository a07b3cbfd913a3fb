#pragma once

#include <optional>

#include <xcb/xcb.h>

#include "core/error.hpp"
#include "platform/window_system.hpp"
#include "platform/x11/connection.hpp"

namespace brivanta::platform::x11 {

// The ClientMessage type of posted window messages; its five 32-bit words carry the message number,
// then wparam and lparam, each as low and high halves.
inline constexpr const char* kWindowMessageAtom = "BRIVANTA_WINDOW_MESSAGE";

Result<xcb_client_message_event_t> encode_window_message(Connection& connection,
                                                         const WindowMessage& message);

std::optional<WindowMessage> decode_window_message(Connection& connection,
                                                   const xcb_generic_event_t& event);

}  // namespace brivanta::platform::x11
