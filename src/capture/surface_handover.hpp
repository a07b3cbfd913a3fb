#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/error.hpp"
#include "core/geometry.hpp"
#include "grab/fast_capture.hpp"

// The meeting points of the capture run with the two windows it hands over to: the first surface
// (the native window that shows the frozen desktop before any UI window exists) and the capture
// window. The run knows them only through these types, so each can be built and tested apart and
// a program wires in the ones it has.
namespace brivanta::capture {

class CaptureSessionLock;

// Whether the user already ended the capture on the first surface (its early selection's
// `cancelled`, or an early finishing action), as the run asks before it goes on.
struct FirstSurfaceEnding {
    bool cancelled = false;
    bool finished = false;
};

// What the freeze hands the first surface when it starts it (the planes form: each screen's
// rectangle and its frozen pixels); the launcher turns it into the surface's own launch record.
struct FirstSurfaceStart {
    core::DesktopRect desktop;
    std::shared_ptr<const grab::FrozenScreens> frozen;
    std::size_t current_screen = 0;
    std::optional<core::DesktopRect> initial_selection;
    // Top-level windows taken before the freeze, front to back, in desktop pixels.
    std::vector<core::DesktopRect> windows;
    // Gives the session back early when the user cancels on the surface; false once the capture
    // window claimed it (`CaptureSessionLock::release_early`).
    std::function<bool()> close_startup_signal;
    // The request's start, for the surface's timing records.
    std::int64_t start_qpc = 0;
    bool trace = false;
};

// The running first surface, as the capture run holds it: an adapter over the surface's own
// handle.
class FirstSurfaceControl {
public:
    virtual ~FirstSurfaceControl() = default;
    virtual FirstSurfaceEnding ending() const = 0;
    // Waits until the surface ended by itself (a cancel or a finishing action on it) or `limit`
    // passed (none: no limit); true when it ended.
    virtual bool wait_ended(std::optional<std::chrono::milliseconds> limit) = 0;
    // Ends the surface if it still runs, joins its window thread and gives the surface's result
    // (success, or why it failed). Idempotent.
    virtual core::Result<void> close() = 0;
};

// Starts a first surface and waits (at most 3 seconds) until it reports that it is on screen.
using FirstSurfaceLauncher =
    std::function<core::Result<std::shared_ptr<FirstSurfaceControl>>(const FirstSurfaceStart&)>;

}  // namespace brivanta::capture
