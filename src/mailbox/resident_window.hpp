#pragma once

#include <cstdint>

#include "platform/window_system.hpp"

// What a process outside the resident program needs to reach the resident's message window: its
// class, by which it is found, and the messages posted to it from outside.
namespace brivanta::mailbox {

inline constexpr char kResidentWindowClass[] = "Brivanta.MVP.Window";

// WM_APP+3: a capture (wParam: the action word; 0 a region, 1 the current screen).
inline constexpr std::uint32_t kCaptureRequest = platform::kWmApp + 3;
// WM_APP+9: settings.json or quick_actions.json changed; the resident reloads its bindings.
inline constexpr std::uint32_t kSettingsChanged = platform::kWmApp + 9;
// WM_APP+10: start a pin (wParam: what to pin; `kPinClipboard` the clipboard).
inline constexpr std::uint32_t kPinRequest = platform::kWmApp + 10;
inline constexpr std::uint64_t kPinClipboard = 8;
// WM_APP+11: a capture process started (wParam: its pid).
inline constexpr std::uint32_t kCaptureStarted = platform::kWmApp + 11;
// WM_APP+13: the settings window records a hotkey (wParam: its pid; lParam: +window at the
// start, -window at the end).
inline constexpr std::uint32_t kHotkeyRecording = platform::kWmApp + 13;
// WM_APP+15: a standby capture process is ready, or refuses (see `capture::StandbyController`).
inline constexpr std::uint32_t kStandbyReady = platform::kWmApp + 15;
// WM_APP+16: a capture process shows its first surface (wParam: its pid).
inline constexpr std::uint32_t kFirstSurfaceShown = platform::kWmApp + 16;

}  // namespace brivanta::mailbox
