#pragma once

#include <cstdint>
#include <string_view>

#include "resident/resident_state.hpp"

// While the settings window records a new shortcut, the resident gives up every global hotkey and
// pauses the trigger combinations, so the keys reach the window; they come back when the recording
// ends, when its window is gone or no longer in the foreground.
namespace brivanta::resident {

// "Lumetra", "Lumetra · 设置" or "Lumetra · Settings" (at most 80 characters are read).
bool recording_title_accepted(std::string_view title);
// WM_APP+13: wParam the settings process, lParam +window at the start, −window at the end.
void hotkey_recording_notice(ResidentState& state, std::uint32_t pid, std::int64_t window);
// Timer 12: ends the recording once its window is lost.
void recording_watchdog(ResidentState& state);
void end_hotkey_recording(ResidentState& state);

}  // namespace brivanta::resident
