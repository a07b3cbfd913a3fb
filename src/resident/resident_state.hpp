#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "core/environment.hpp"
#include "core/named_thread.hpp"
#include "mailbox/quick_toast_request.hpp"
#include "platform/clipboard_holder.hpp"
#include "resident/dispatch_trace.hpp"
#include "platform/message_window.hpp"
#include "platform/named_mutex.hpp"
#include "platform/peer_socket.hpp"
#include "platform/process.hpp"
#include "platform/tray_manager_watch.hpp"
#include "settings/display_hotkeys.hpp"
#include "settings/hotkey_slots.hpp"
#include "resident/resident_loop.hpp"
#include "resident/resident_messages.hpp"
#include "resident/resident_options.hpp"
#include "resident/standby_requester.hpp"
#include "resident/tray_request.hpp"
#include "resident/trigger_listener.hpp"
#include "settings/preferences.hpp"
#include "settings/quick_action.hpp"

class QObject;
namespace brivanta::resident {
class CaptureHealthWatch;
}
class QSocketNotifier;
class QSystemTrayIcon;
class QTimer;

namespace brivanta::resident {

using Clock = std::chrono::steady_clock;

// One capture request on its way.
struct RequestRecord {
    Clock::time_point received;
    std::uint32_t standby_kind = 0;
    std::int64_t request_qpc = 0;
    std::uint32_t quick_code = 0;
};

// A request that waits longer for the standby worker is dropped with a notice.
inline constexpr auto kPendingLimit = std::chrono::seconds(10);
// A capture that has not announced its start within this time no longer holds back every later
// request and the next standby worker; its exit is still watched.
inline constexpr auto kStartNoticeLimit = std::chrono::seconds(10);

// The last GUI process a capture was handed to.
struct WatchedWorker {
    platform::Process process;
    bool awaiting_start = false;
    bool watch_exit = false;
    Clock::time_point since;
    std::optional<StandbySubmissionTrace> trace;
};

inline constexpr int kTimerIdleProbe = 10;
inline constexpr int kTimerSmoke = 11;
inline constexpr int kTimerRecordingWatchdog = 12;
inline constexpr int kTimerCaptureHealth = 14;
inline constexpr int kTimerPinSessionCheck = 15;

// The resident loop's whole state, owned by the UI thread.
struct ResidentState {
    core::Environment environment;
    ResidentRun run;
    ResidentOptions options;
    std::filesystem::path data_dir;
    std::filesystem::path runtime_dir;
    settings::SettingsPlaces places;
    std::filesystem::path studio;

    std::optional<platform::NamedMutex> instance_mutex;
    std::optional<platform::MessageWindow> window;
    std::optional<platform::PeerListener> mailbox;
    std::optional<settings::DisplayHotkeys> hotkeys;
    std::uint64_t instance_token = 0;

    settings::Settings settings;
    std::array<settings::HotkeySlot, settings::kCommandCount> command_slots;
    std::vector<settings::QuickActionHotkeySlot> quick_slots;
    std::vector<settings::QuickAction> quick_actions;
    TriggerListenerState triggers;

    // Parent of the loop's notifiers and timers and target of its queued calls: deleting it at
    // shutdown drops whatever would still reach the state.
    std::unique_ptr<QObject> anchor;
    std::unique_ptr<QSystemTrayIcon> tray;
    // Without a tray at start: the watch for a tray manager to appear (its notifier a child of
    // `anchor`).
    std::optional<platform::TrayManagerWatch> tray_watch;

    bool standby_enabled = false;
    // What wakes the capture-health check while the standby is enabled.
    std::unique_ptr<CaptureHealthWatch> health;
    std::optional<StandbyWorker> standby;
    std::optional<RequestRecord> pending;
    std::optional<WatchedWorker> watched;
    std::vector<platform::Process> started;
    std::optional<Clock::time_point> last_no_pins_notice;
    struct HotkeyRecording {
        bool active = false;
        std::uint32_t pid = 0;
        platform::NativeWindow window = 0;
        bool reload_pending = false;
    } recording;
    int pin_check_state = 0;
    core::NamedThread pin_check_thread;

    // The selection held for copies our processes handed over, with its notifier and the stall
    // check of a large transfer (both children of `anchor`).
    std::optional<platform::ClipboardHolder> clipboard;
    QSocketNotifier* clipboard_notifier = nullptr;
    QTimer* clipboard_stall = nullptr;
    // The channel of a copy still being made, read by its notifier (a child of `anchor`).
    core::UniqueFd clipboard_channel;
    QSocketNotifier* clipboard_channel_notifier = nullptr;

    std::deque<TrayRequest> tray_requests;
    std::deque<mailbox::QuickToastRequest> toasts;

    bool trace_enabled = false;
    DispatchTrace trace;
    int smoke_iterations = 0;

    std::deque<ResidentMessage> queue;
    bool draining = false;
    bool leaving = false;
    std::optional<core::Error> loop_error;
    std::array<QTimer*, 16> timers{};

    ResidentState();
    ~ResidentState();
};

}  // namespace brivanta::resident
