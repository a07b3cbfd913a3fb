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

// What the first surface publishes after every input event.
struct EarlySelection {
    // The user cancelled the capture on the first surface (Esc, right click).
    bool cancelled = false;
    // An early finishing action ended the capture on the first surface.
    bool finished = false;
    // The region dragged so far, in physical desktop pixels.
    std::optional<core::DesktopRect> selection;
};

// What the freeze hands the first surface when it starts it (the planes form: each screen's
// rectangle and its frozen pixels).
struct FirstSurfaceStart {
    core::DesktopRect desktop;
    std::shared_ptr<const grab::FrozenScreens> frozen;
    std::optional<core::DesktopRect> initial_selection;
    // The run's session; the surface gives it back early when the user cancels on it and the
    // capture window has not claimed it (`CaptureSessionLock::release_early`).
    std::weak_ptr<CaptureSessionLock> startup_signal;
    // The request's start, for the surface's timing records.
    std::int64_t start_qpc = 0;
    bool trace = false;
};

// The running first surface, as the capture run and the capture window hold it.
class FirstSurfaceHandle {
public:
    virtual ~FirstSurfaceHandle() = default;
    // A copy of the early selection as last published.
    virtual EarlySelection snapshot_early_selection() const = 0;
    // Waits until the surface ended by itself (a cancel or a finishing action on it) or `limit`
    // passed (none: no limit); true when it ended.
    virtual bool wait_ended(std::optional<std::chrono::milliseconds> limit) = 0;
    // Ends the surface if it still runs, joins its window thread and gives the surface's result
    // (success, or why it failed). Idempotent.
    virtual core::Result<void> close() = 0;
};

// Starts a first surface and waits (at most 3 seconds) until it reports that it is on screen.
using FirstSurfaceLauncher =
    std::function<core::Result<std::shared_ptr<FirstSurfaceHandle>>(const FirstSurfaceStart&)>;

}  // namespace brivanta::capture
