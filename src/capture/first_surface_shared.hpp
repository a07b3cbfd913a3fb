#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "capture/first_surface.hpp"
#include "core/channel.hpp"
#include "core/named_thread.hpp"
#include "core/time.hpp"
#include "platform/surface_window.hpp"

// What the controller side and the window thread of one first surface share. Every structured
// field sits behind its own mutex and no code holds two of them at once; flags and the stage are
// atomics written by one side and read by the other, with the wake message as the only signal.
namespace brivanta::capture {

// The surface window's title and the property that names its identity (a stamp taken when the
// window was made, never 0).
inline constexpr std::string_view kFirstSurfaceTitle = "Lumetra · 快速框选";
inline constexpr std::string_view kFirstSurfaceTokenProperty = "Brivanta.StartupSurface.Token";

struct FirstSurfaceReadyInfo {
    double ready_ms = 0;                    // capture request → ready
    std::uint64_t request_to_ready_present = 0;
    double request_to_ready_ms = 0;         // the resident's request stamp → ready
    double start_surface_to_ready_ms = 0;   // window thread entry → ready
};

// How the launch reached the window thread, for the start-up trace's dispatch record. Stamps are
// `qpc_now` values, 0 while not taken; they are taken only when the trace is on. Written by the
// launch and read by the window thread after the wake, so plain atomics suffice.
struct FirstSurfaceDispatchTrace {
    bool enabled = false;
    double before_surface_start_ms = 0;
    std::atomic<std::int64_t> start_enter_qpc{0}, planes_validated_qpc{0}, slot_begin_qpc{0}, slot_taken_qpc{0},
        warm_validated_qpc{0}, setup_send_begin_qpc{0}, setup_sent_qpc{0}, setup_received_qpc{0}, run_native_enter_qpc{0};

    void stamp(std::atomic<std::int64_t>& field) {
        if (enabled) field.store(core::qpc_now());
    }
};

// Writes the dispatch record ("startup_surface_dispatch") when the trace is on.
void write_dispatch_trace(const FirstSurfaceDispatchTrace& trace, platform::NativeWindow window, bool prewarmed, std::int64_t ready_qpc);

class FirstSurfaceShared {
public:
    std::mutex replay_mutex;
    std::vector<NativeInputEvent> replay_queue;

    std::mutex selection_mutex;
    EarlySelection selection;

    std::mutex present_mutex;
    FirstSurfaceReadyInfo present_info;

    std::mutex failure_mutex;
    std::optional<NativeSurfaceFailure> failure;

    std::mutex phase_mutex;
    std::uint32_t handover_phase = 6;
    std::array<std::uint32_t, 11> phase_payload{};

    std::atomic<platform::NativeWindow> window{0};
    std::atomic<std::uint32_t> stage{0};
    std::atomic<bool> close_requested{false};
    std::atomic<bool> handover_accepted{false};
    std::atomic<bool> handover_ready{false};
    std::atomic<bool> closed{false};
    // The window thread's body ended by an exception (the design's panic).
    std::atomic<bool> panicked{false};

    FirstSurfaceDispatchTrace dispatch;
    std::function<bool()> close_startup_signal;
    std::function<void(std::string_view stage_label, std::string_view text)> record_failure;

    FirstSurfaceStage current_stage() const;
};

// A hand-over request: the capture window's handle and where to answer.
struct HandoverRequest {
    platform::NativeWindow target = 0;
    core::Channel<Result<EarlySelection>>::Sender reply;
};
using FirstSurfaceCommand = std::variant<HandoverRequest>;

// Everything one window thread receives, moved to it in one piece.
struct FirstSurfaceStart {
    WheelSettingsResult wheel;
    core::Channel<FirstSurfaceCommand>::Receiver commands;
    core::Channel<Result<void>>::Sender ready;
    std::vector<image::PixelRect> screens;
    std::vector<std::shared_ptr<const image::BgraImage>> plane_images;
    std::vector<image::PixelRect> windows;
    std::optional<image::PixelRect> initial_selection;
    std::size_t current_screen = 0;
    std::int64_t request_started_qpc = 0;
    std::shared_ptr<FirstSurfaceShared> shared;
    core::DesktopRect desktop;
    std::shared_ptr<grab::StartupBitmap> startup_bitmap;
    FirstSurfaceSwitches switches;
};

struct FirstSurfaceHandle::Private {
    std::optional<core::Channel<FirstSurfaceCommand>::Sender> commands;
    std::shared_ptr<FirstSurfaceShared> shared;
    std::mutex join_mutex;
    std::optional<core::NamedThread> thread;
};

// Posts the wake message (WM_APP + 75) to the surface window so its thread looks at its commands
// and flags; nothing when the window is gone.
void wake_first_surface_thread(const FirstSurfaceShared& shared);
// Joins the window thread once, without a time limit; a thread that ended by an exception gives
// "快速首屏线程回收失败".
Result<void> join_first_surface_thread(FirstSurfaceHandle::Private& handle);

// A window the standby's warm thread created, placed over the desktop and proved before any
// request, unmapped (the design's cloak); the window thread paints and maps it.
struct WarmWindow {
    std::unique_ptr<platform::SurfaceWindow> window;
    std::uint64_t token = 0;
    bool compositor_prewarmed = false;
    bool readback_proven = false;
    std::optional<std::string> fallback_error;
};

// The window thread's body: runs the surface and records how it ended (the failure slot, the
// Ready channel while the controller still waits, `closed`).
void run_first_surface_thread(FirstSurfaceStart start, std::optional<WarmWindow> warm);

}  // namespace brivanta::capture
