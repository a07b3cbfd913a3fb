#pragma once

#include <optional>
#include <string_view>

#include "resident/resident_state.hpp"

// The resident's message queue: what arrives from the message window, the checked mailbox, the
// hotkeys, the tray and the timers, translated and handled in order on the UI thread.
namespace brivanta::resident {

// Queues a message for the loop (the design's PostMessage to the own window).
void post_message(ResidentState& state, const ResidentMessage& message);
// Leaves the loop; an error becomes the run's result.
void leave_loop(ResidentState& state, std::optional<core::Error> error = std::nullopt);

void take_window_messages(ResidentState& state);
void take_mailbox_packets(ResidentState& state);
void take_hotkey_presses(ResidentState& state);

// Whether a ClientMessage of the display may carry this message: only notices the resident checks
// against what it knows, and the close request.
bool accepted_from_display(std::uint32_t message);

// The probe's and the smoke run's memory line.
void print_memory_line(std::string_view phase, std::optional<int> iteration);

}  // namespace brivanta::resident
