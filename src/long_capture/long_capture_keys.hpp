#pragma once

#include <cstdint>
#include <string_view>

#include "long_clip/long_capture_session.hpp"
#include "ui/input.hpp"

// The long-capture panel's own keys: Ctrl+C, Ctrl+S and Enter finish, Space pauses or resumes,
// Escape cancels what is pending or stops the capture. What the panel is doing decides whether a
// key acts, is swallowed or is left to the panel's other keys.
namespace brivanta::long_capture {

enum class LongCaptureKey : std::uint8_t {
    copy,               // Ctrl+C: finish and copy
    save,               // Ctrl+S: finish and save
    finish,             // Enter: the same as Ctrl+C
    pause_or_resume,    // Space
    cancel_task,        // Escape while an output is being built
    cancel_adjustment,  // Escape while the area is being changed: it goes back
    stop,               // Escape otherwise: the capture ends
    not_handled,
    swallowed,
};

struct LongCaptureKeyState {
    bool focused = false;
    // An input field of the panel takes the keys (typing, or composing with an input method).
    bool field_typing = false;
    bool field_composing = false;
    // The panel cannot act on a key now (an editor over the capture owns the keys, the capture is
    // stopping, a hand-over runs).
    bool editor_open = false;
    bool stopping = false;
    bool handing_over = false;
    bool task_pending = false;
    bool adjusting = false;
    bool finish_allowed = false;
    bool pause_allowed = false;
};

LongCaptureKey long_capture_key(std::string_view key, const ui::Modifiers& modifiers, bool repeat, const LongCaptureKeyState& state);

// Space resumes a capture that stands still (paused, or stopped by a failure) and pauses any other.
long_clip::LongRequest pause_or_resume_request(long_clip::LongPhase phase);

}  // namespace brivanta::long_capture
