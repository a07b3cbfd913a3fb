#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "capture/pointer_nudge.hpp"
#include "capture/session_lock.hpp"
#include "core/geometry.hpp"

// The pointer-nudge state of a capture view: the step state and the key-bit sets of the nudge
// keys, and the record that lets keys held before a press go on nudging the drag the press starts.
namespace brivanta::capture_view {

// What a nudge key held before any area exists was taken for: the frozen image (its stamp), the
// screen rectangle the pointer is kept in and a hold on the capture session. A press keeps the
// record only while all three are still those.
struct PendingNudge {
    std::uint64_t image_stamp = 0;
    core::DesktopRect screen;
    std::shared_ptr<capture::CaptureSessionLock> session;
};

struct NudgeViewState {
    capture::NudgeStepState step;
    std::uint8_t pressed = 0;  // keys whose press started a nudge
    std::uint8_t repeat = 0;   // keys whose auto-repeats may step
    std::uint8_t carried = 0;  // keys held down while nudging before a press
    std::optional<PendingNudge> pending;
    bool armed = false;  // a held key moved the pointer since the record was taken

    void drop_pending() {
        carried = 0;
        pending.reset();
        armed = false;
    }
    // Ends an interaction: the pressed bits count as repeat bits, the held keys and their record go.
    void end_interaction() {
        repeat |= pressed;
        pressed = 0;
        drop_pending();
    }
};

}  // namespace brivanta::capture_view
