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

// The panel has no input field and takes keys only while it holds the keyboard, so what decides
// is what it is doing.
struct LongCaptureKeyState {
    // The panel cannot act on a key now: an editor over the capture owns the keys, or the capture
    // is stopping.
    bool editor_open = false;
    bool stopping = false;
    bool task_pending = false;  // an output is being built
    bool adjusting = false;     // the area is being changed
    bool finish_allowed = false;
    bool pause_allowed = false;
};

LongCaptureKey long_capture_key(std::string_view key, const ui::Modifiers& modifiers, bool repeat, const LongCaptureKeyState& state);

// Space resumes a capture that stands still (paused, or stopped by a failure) and pauses any other.
long_clip::LongRequest pause_or_resume_request(long_clip::LongPhase phase);

}  // namespace brivanta::long_capture
