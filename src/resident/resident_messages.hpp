#pragma once

#include <cstdint>

#include "mailbox/resident_window.hpp"
#include "platform/window_system.hpp"

// The message set of the resident window (`Brivanta.MVP.Window`), the one entry point of the
// resident program: what other processes, the resident's own threads and the resident itself
// send it.
namespace brivanta::resident {

using mailbox::kResidentWindowClass;
inline constexpr char kResidentWindowTitle[] = "Brivanta";
inline constexpr char kInstanceMutexName[] = "Local\\Brivanta.MVP";
inline constexpr char kCaptureSessionMutexName[] = "Local\\Brivanta.MVP.Capture";

inline constexpr std::uint32_t kTrayCallback = platform::kWmApp + 1;
inline constexpr std::uint32_t kActionRequest = mailbox::kCaptureRequest;
inline constexpr std::uint32_t kCloseRequest = platform::kWmApp + 5;
inline constexpr std::uint32_t kTrayEvent = platform::kWmApp + 7;
inline constexpr std::uint32_t kTrayRecreate = platform::kWmApp + 8;
inline constexpr std::uint32_t kSettingsChanged = mailbox::kSettingsChanged;
inline constexpr std::uint32_t kPinLaunch = mailbox::kPinRequest;
inline constexpr std::uint32_t kCaptureStarted = mailbox::kCaptureStarted;
inline constexpr std::uint32_t kHotkeyRecording = mailbox::kHotkeyRecording;
inline constexpr std::uint32_t kStandbyReady = mailbox::kStandbyReady;
inline constexpr std::uint32_t kFirstSurfaceShown = mailbox::kFirstSurfaceShown;
inline constexpr std::uint32_t kQuickToast = platform::kWmApp + 22;
inline constexpr std::uint32_t kTriggerFired = platform::kWmApp + 24;
inline constexpr std::uint32_t kListenerNotices = platform::kWmApp + 25;
inline constexpr std::uint32_t kPinSessionChecked = platform::kWmApp + 30;
inline constexpr std::uint32_t kHotkey = 0x0312;  // WM_HOTKEY
inline constexpr std::uint32_t kTimer = 0x0113;   // WM_TIMER
inline constexpr std::uint32_t kClose = platform::kWmClose;

// WM_APP+10 word for the queued pin requests.
inline constexpr std::uint64_t kPinLaunchQueued = 17;

// One message of the resident's queue.
struct ResidentMessage {
    std::uint32_t message = 0;
    std::uint64_t wparam = 0;
    std::uint64_t lparam = 0;
    friend bool operator==(const ResidentMessage&, const ResidentMessage&) = default;
};

}  // namespace brivanta::resident
