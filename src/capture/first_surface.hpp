#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/first_surface_input.hpp"
#include "capture/first_surface_switches.hpp"
#include "capture/first_surface_wheel.hpp"
#include "capture/pointer_nudge.hpp"
#include "core/error.hpp"
#include "core/geometry.hpp"
#include "image/bgra_image.hpp"
#include "image/pixel_rect.hpp"
#include "platform/types.hpp"

namespace brivanta::grab {
class StartupBitmap;
struct FrozenScreens;
}

// The first surface: a native override-redirect window, run by a thread of its own
// ("brivanta-first-surface") on its own X connection, that shows the frozen desktop at once,
// before the capture window exists, and already takes the user's early selection. The capture
// run launches it once the desktop is frozen (`first_surface_worker`), and the capture window
// takes over from it (`request_first_surface_handover`, then `check_first_surface_handover`),
// replaying what the user typed or clicked in the meantime.
namespace brivanta::capture {

using core::Result;

// How far the window thread got; reported in failure texts. Values leave the process in failure
// records: append only.
enum class FirstSurfaceStage : std::uint32_t {
    Queued = 0,
    Creating = 1,
    Preparing = 2,
    Painting = 3,
    Enabling = 4,
    Uncloaking = 5,
    Foreground = 6,
    DwmReady = 7,
    Ready = 8,
};
const char* first_surface_stage_name(FirstSurfaceStage stage);

enum class NativeFailureKind : std::uint8_t { ActivationFailed = 0, ReadyTimeout = 1, Other = 2 };
const char* native_failure_kind_name(NativeFailureKind kind);

// The error of every first-surface failure that reaches the capture run. It travels as a
// `core::Error` whose message is the display form ("<message> [native=<kind>, stage=<stage>]")
// and whose detail encodes kind and stage, so callers recognise it by type
// (`as_native_surface_failure`), never by its text.
struct NativeSurfaceFailure {
    std::string message;  // Chinese only, as every diagnostic of the capture pipeline
    FirstSurfaceStage stage = FirstSurfaceStage::Queued;
    NativeFailureKind kind = NativeFailureKind::Other;

    std::string display() const;
    core::Error to_error() const;
    friend bool operator==(const NativeSurfaceFailure&, const NativeSurfaceFailure&) = default;
};
std::optional<NativeSurfaceFailure> as_native_surface_failure(const core::Error& error);

// A finishing action the user already asked for on the first surface (a middle click on the
// selection or a window, a double click in the selection, Enter on a window, Shift+C or R); the
// capture window carries it out on the same target after the hand-over.
struct EarlyAction {
    enum class Kind : std::uint32_t {
        SelectionAction = 0,  // variant 0: middle button, 1: double click
        MiddleOnWindow = 2,
        MiddleOnTarget = 3,   // the Ctrl+A target
        Confirm = 4,          // Enter on the hovered window or the Ctrl+A target
        KeyGesture = 5,       // variant 2 (Shift+C) or 3 (R with a selection)
        None = 6,
    };
    Kind kind = Kind::None;
    image::PixelRect rect;
    core::Point<std::int32_t> point;
    std::uint8_t variant = 0;
    friend bool operator==(const EarlyAction&, const EarlyAction&) = default;
};

// The early selection as the window thread last published it. Rectangles are in surface pixels:
// physical pixels with the origin at the desktop's top-left corner.
struct EarlySelection {
    struct QueuedKey {
        std::uint64_t wparam = 0;
        std::uint32_t message = 0;
        std::int64_t lparam = 0;
    };
    std::vector<QueuedKey> queued_keys;  // raw key messages queued for replay, at most 32
    core::Point<std::int32_t> pointer;
    std::uint64_t screen_index = 0;
    struct Press {
        bool active = false;
        std::int32_t x = 0, y = 0;
    } press;
    std::optional<image::PixelRect> selection;
    std::optional<image::PixelRect> hover_target;
    std::optional<image::PixelRect> chosen_target;
    bool dragging = false;
    EarlyAction early_action;
    // The nudge keys as the surface last saw them, so a key still held when the capture window
    // takes over goes on nudging with its grown step.
    NativeNudgeKeys nudge_keys;
    // The user ended the capture on the first surface (Esc, right button with nothing to clear,
    // close); set once, never cleared.
    bool cancelled = false;
};

// One item of what the capture window replays after the hand-over: a recorded input converted
// for the capture window, or, last, the pending hand-over phase.
struct ReplayItem {
    enum class Kind : std::uint8_t { Input = 0, HandoverPhase = 3 };
    Kind kind = Kind::Input;
    ReplayInput input;                  // Kind::Input
    std::uint32_t phase = 6;            // Kind::HandoverPhase
    std::array<std::uint32_t, 11> payload{};
};

// What the capture window takes over once the surface ended: the input to replay, in order, and
// the surface's last nudge keys.
struct SurfaceHandover {
    std::vector<ReplayItem> items;
    NativeNudgeKeys nudge_keys;
};

// The frozen desktop as the first surface receives it. Screens are rectangles relative to the
// desktop's top-left corner. Either every screen carries its CPU image (`plane_images`, one per
// screen, the planes form) or `startup_bitmap` covers the whole desktop (the native form).
struct FirstSurfaceLaunch {
    core::DesktopRect desktop;
    std::vector<image::PixelRect> screens;
    std::vector<std::shared_ptr<const image::BgraImage>> plane_images;
    std::shared_ptr<grab::StartupBitmap> startup_bitmap;
    std::size_t current_screen = 0;
    std::optional<image::PixelRect> initial_selection;  // for instance the last region
    // Top-level window rectangles taken before the freeze, front to back, in surface pixels:
    // the hover and click-to-select targets.
    std::vector<image::PixelRect> windows;
    std::int64_t request_started_qpc = 0;  // core::qpc_now() when the capture request began
    std::optional<WheelSettingsRequest> wheel_request;
    // Releases the capture session early when the user cancels on the first surface; returns
    // whether it did (false once the capture window has claimed the session). May be empty.
    std::function<bool()> close_startup_signal;
    // Writes a capture-failure record (stage label, display text); the capture run wires it to its
    // failure records. May be empty.
    std::function<void(std::string_view stage_label, std::string_view text)> record_failure;
    FirstSurfaceSwitches switches;
};

// The planes form of a freeze: every frozen screen with its rectangle in the desktop and its
// pixels, the cursor's screen current. The caller adds the rest (selection, windows, switches).
FirstSurfaceLaunch launch_from_frozen_screens(const grab::FrozenScreens& frozen);

class FirstSurfaceShared;

// What the capture run keeps of a running first surface. Dropping the last reference asks the
// window thread to close, wakes it and joins it.
class FirstSurfaceHandle {
public:
    ~FirstSurfaceHandle();
    FirstSurfaceHandle(const FirstSurfaceHandle&) = delete;
    FirstSurfaceHandle& operator=(const FirstSurfaceHandle&) = delete;

    FirstSurfaceStage stage() const;
    // The first-surface window; 0 until the window thread has it and again after it ended.
    platform::NativeWindow window() const;
    bool closed() const;
    // A copy of the early selection as the window thread last published it.
    EarlySelection snapshot() const;
    // Waits until the window thread ended by itself (the user cancelled on the surface) or
    // `limit` passed (none: no limit); true when it ended.
    bool wait_closed(std::optional<std::chrono::milliseconds> limit) const;

    struct Private;
    explicit FirstSurfaceHandle(std::unique_ptr<Private> state);
    Private& internals() { return *state_; }

private:
    std::unique_ptr<Private> state_;
};

// Checks the frozen input, starts (or wakes a warm) window thread and waits at most 3 seconds for
// it to report the surface on screen. Every failure is a `NativeSurfaceFailure` or a launch check
// text; nothing is shown when a check fails.
Result<std::shared_ptr<FirstSurfaceHandle>> first_surface_worker(FirstSurfaceLaunch launch);

// The current early selection while the first surface keeps running; "not yet" answers (a press
// still held) come back as the timeout error "快速首屏交接超时" after 3 seconds.
Result<EarlySelection> request_first_surface_handover(FirstSurfaceHandle& handle, platform::NativeWindow target_window);

// Ends the window thread after a successful request and collects what the capture window must
// replay, in order, with the last nudge keys. `scale` is the capture window's device pixels per logical pixel.
Result<SurfaceHandover> check_first_surface_handover(FirstSurfaceHandle& handle, float scale);

// Closes without a hand-over: the thread is woken and joined, its queue dropped.
void close_first_surface(FirstSurfaceHandle& handle);

// Standby process: parks a pre-created window thread with its window committed but unmapped, so
// that the next `first_surface_worker` in this process only has to paint and map it. Returns
// false when the surface is disabled (BRIVANTA_STARTUP_SURFACE=0).
Result<bool> start_first_surface(const FirstSurfaceSwitches& switches);
// Drops a parked warm surface that was never used (process end, or before a second warm-up).
void shutdown_first_surface();

}  // namespace brivanta::capture
