#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "capture/first_surface.hpp"
#include "core/error.hpp"

// The meeting points of the capture run with the two windows it hands over to: the first surface
// (the native window that shows the frozen desktop before any UI window exists) and the capture
// window. The run knows them only through these types, so each can be built and tested apart and
// a program wires in the ones it has.
namespace brivanta::capture {

// How the user ended the capture on the first surface, as the run asks before it goes on:
// `cancelled` (Esc, the right button, close) ends the run; `finished` (an early finishing action)
// is carried out by the capture window after the hand-over.
struct FirstSurfaceEnding {
    bool cancelled = false;
    bool finished = false;
};

// The running first surface, as the capture run holds it: an adapter over the surface's own
// handle.
class FirstSurfaceControl {
public:
    virtual ~FirstSurfaceControl() = default;
    virtual FirstSurfaceEnding ending() const = 0;
    // Waits until the user ended the capture on the surface (a cancel, or a finishing action that
    // waits for the capture window) or `limit` passed (none: no limit); true when it ended.
    virtual bool wait_ended(std::optional<std::chrono::milliseconds> limit) = 0;
    // Ends the surface if it still runs, joins its window thread and gives the surface's result
    // (success, or why it failed). Idempotent.
    virtual core::Result<void> close() = 0;
    // The surface's window, which the capture window is stacked right behind; 0 when it has none.
    virtual platform::NativeWindow window() const { return 0; }
    // The hand-over to the capture window `target` (on screen at the surface's rectangle): the
    // early selection as the surface shows it, then, once taken, the end of the surface and the
    // input to replay (positions divided by `scale`) with the surface's last nudge keys. A surface that takes no part in hand-overs
    // refuses both.
    virtual core::Result<EarlySelection> request_handover(platform::NativeWindow target);
    virtual core::Result<SurfaceHandover> check_handover(float scale);
};

// Starts a first surface from the freeze's launch (the planes form, the selection, the windows
// and the session's early release) and waits (at most 3 seconds) until it is on screen.
using FirstSurfaceLauncher = std::function<core::Result<std::shared_ptr<FirstSurfaceControl>>(FirstSurfaceLaunch)>;

}  // namespace brivanta::capture
