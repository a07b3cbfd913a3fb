#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "capture/capture_mode.hpp"
#include "capture/prepared_capture.hpp"
#include "capture/standby_hooks.hpp"
#include "capture/surface_handover.hpp"
#include "core/channel.hpp"
#include "grab/desktop.hpp"
#include "grab/fast_capture.hpp"
#include "platform/window_system.hpp"
#include "grab/capture_switches.hpp"
#include "settings/quick_action_recipe.hpp"

namespace brivanta::capture {

class CaptureSessionLock;

// One capture request as the freeze sees it.
struct FreezeRequest {
    bool fullscreen = false;
    bool all_screens = false;
    CaptureRunMode mode = CaptureRunMode::Normal;
    ActiveWindowRect active_window;
    std::optional<settings::QuickActionRecipe> recipe;
    grab::CaptureSwitches switches;
    // BRIVANTA_STARTUP_TRACE present.
    bool trace = false;
    // The first surface is wanted (`surface_mode`).
    bool surface_mode = false;
    // BRIVANTA_CAPTURE_BACKEND is exactly "dxgi": the live-capture path instead of the screen copy.
    bool dxgi_backend = false;
    std::int64_t start_qpc = 0;
    std::weak_ptr<CaptureSessionLock> session;
};

struct FreezeServices {
    // Empty when this program has no first surface.
    FirstSurfaceLauncher launch_first_surface;
    StandbyHooks* standby = nullptr;
    platform::WindowSystem* windows = nullptr;
};

// The gate of the capture run: the first surface, handed to the waiting UI thread the moment it
// is on screen; dropping the sending side without a message releases the UI thread too.
using SurfaceGate = core::Channel<std::shared_ptr<FirstSurfaceControl>>;

// `surface_mode`: a plain capture, the start-up probe or the start-up surface self-test, unless
// BRIVANTA_STARTUP_SURFACE is exactly "0".
bool surface_mode_for(CaptureRunMode mode, const std::optional<std::string>& startup_surface);

// The selection a capture starts with: the screen under the pointer for a screen capture, the
// whole desktop for all screens, the foreground window's frame for a window capture, else none.
std::optional<core::DesktopRect> initial_selection_for_request(const FreezeRequest& request,
                                                               const core::DesktopRect& bounds,
                                                               std::span<const core::DesktopRect> screens,
                                                               std::size_t current_screen);

// A desktop rectangle in surface pixels (relative to the desktop's top-left corner), cut to the
// desktop; none when nothing of it lies on the desktop.
std::optional<image::PixelRect> surface_rect(const core::DesktopRect& desktop, const core::DesktopRect& rect);

// After a first surface failed to start: the error that ends the run (in the start-up surface
// self-test, `strict`, or a stop of the standby instance), or none, after one notice on standard
// error, when the capture goes on without the surface.
std::optional<core::Error> triage_first_surface_failure(std::optional<core::Error> failure, bool strict);

// What a frozen desktop describes: its rectangle, its screens in order and the current screen.
struct FrozenLayout {
    core::DesktopRect desktop;
    std::vector<core::DesktopRect> screens;
    std::size_t current_screen = 0;
};

// The CPU copy read back after the first surface showed the server copy describes the same
// desktop: the same rectangle, current screen, number of screens and screen rectangles in order.
bool same_frozen_layout(const FrozenLayout& shown, const FrozenLayout& read_back);

// The live-capture path (the design's desktop duplication): one snapshot per monitor, each read
// back whole into its own screen. A cancel through `cancel` answers `standby_cancelled`.
core::Result<grab::FrozenScreens> freeze_desktop_live(const grab::CancelCheck& cancel, bool trace);

// Other programs' visible top-level windows for the hover detection; none when the listing fails.
std::vector<platform::TopLevelWindow> list_window_targets(platform::WindowSystem* windows);

// Freezes the desktop for one capture: the cursor copy beside the freeze, the screen copy (or
// the live-capture path, also as the fall-back of a screen copy that may retry), the window list
// before anything of ours covers the screen, and the first surface handed through `gate` as
// soon as it is on screen. A first surface that fails is left out (the capture goes on), except
// in the start-up surface self-test.
core::Result<PreparedCapture> freeze_desktop_for_capture(const FreezeRequest& request, const FreezeServices& services,
                                                         std::optional<SurfaceGate::Sender> gate);

}  // namespace brivanta::capture
