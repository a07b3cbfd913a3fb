#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "resident/resident_state.hpp"

// How a request becomes work: the GUI option it means, the standby worker or a new GUI process,
// when it waits or is dropped, the watch over what was started, and the capture-health tick that
// keeps a standby worker ready.
namespace brivanta::resident {

// The WM_APP+3 word for a quick-action code (0: the stored "capture" action, else none).
std::uint64_t action_word(const ResidentState& state, std::uint32_t quick_code);
// A WM_APP+3 request; an error ends the loop (the own program path is gone).
core::Result<void> handle_action_request(ResidentState& state, std::uint64_t word, std::int64_t request_qpc);
void ensure_standby_worker(ResidentState& state);
void expire_pending_request(ResidentState& state);
void capture_health_tick(ResidentState& state);
void standby_ready_notice(ResidentState& state, std::uint32_t pid, std::uint64_t window);
void capture_started_notice(ResidentState& state, std::uint32_t pid);
void first_surface_notice(ResidentState& state, std::uint32_t pid);
// The exit check of the watched worker: still running (true), or the error of the query.
core::Result<bool> check_capture_worker_exit(ResidentState& state);

core::Result<void> launch_studio(ResidentState& state, const std::vector<std::string>& arguments);
core::Result<void> run_pin_command(ResidentState& state, settings::AppCommand command);
// The tray menu's "close all pins (restorable)".
core::Result<void> close_all_pins(ResidentState& state);
// The processes whose pin windows the pin commands may touch: the started ones and the watched.
std::vector<std::int32_t> own_gui_process_ids(const ResidentState& state);
// "No open pins in this group", at most once in 3 s.
void notify_no_open_pins(ResidentState& state);
// Posts WM_CLOSE to the process's windows, waits 2 s (plus 8 s per pin window), then kills it.
void close_process_windows(platform::Process& process);

}  // namespace brivanta::resident
