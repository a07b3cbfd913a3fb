#pragma once

#include "core/error.hpp"
#include "grab/cursor.hpp"

namespace brivanta::capture {

// What a capture run needs of the standby instance it serves, when it runs in a standby process:
// the capture-started notice through the controller, the foreground gate, the stop test and the
// pre-created cursor worker. A capture started directly has none (a null pointer), and then the
// run behaves as if every step succeeded at once. One object serves the run's UI thread and its
// preparation thread; each operation is safe to call from either.
class StandbyHooks {
public:
    virtual ~StandbyHooks() = default;
    // True when the controller sent the capture-started notice (once; a second call fails);
    // `StandbyCancelled` once the instance stopped.
    virtual core::Result<bool> notify_capture_started() = 0;
    // Waits for the requester's foreground grant; `StandbyCancelled` once the instance stopped.
    virtual core::Result<void> wait_foreground_complete() = 0;
    // `StandbyCancelled` once the instance stopped, else success.
    virtual core::Result<void> ensure_active() = 0;
    // The pre-created cursor copy worker, taken once (nullptr afterwards or without one).
    virtual grab::CursorWorkerSlot* take_cursor_worker() = 0;
    // Writes the "standby_request_wait" trace record of the request's wake-up, once, when the
    // standby collected its timing (BRIVANTA_STARTUP_TRACE or BRIVANTA_TRAY_DISPATCH_TRACE).
    virtual void flush_wake_timing() = 0;
};

}  // namespace brivanta::capture
