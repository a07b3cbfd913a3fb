#pragma once

#include <cstdint>

#include "core/geometry.hpp"
#include "long_clip/clip_view.hpp"

// Pointer gestures of the clip editor turned into clip edits: a left drag selects a band along
// the scroll axis, drags an end of the selected band, an edge of a cut shown in place, or one of
// the four image edges (the trims); outside the image, with the middle button or with Space held
// it pans. Every change of what is shown keeps one image point steady on screen. Positions are
// device pixels of the window.
namespace brivanta::long_clip {

enum class ClipButton : std::uint8_t { left, middle, other };

struct ClipPointer {
    core::PointF position;
    ClipButton button = ClipButton::left;
    bool shift = false;
    bool alt = false;
};

// What the window does after the view handled a pointer event.
struct ClipInputOutcome {
    bool handled = false;
    bool capture_pointer = false;
    bool release_pointer = false;
    bool start_autoscroll = false;  // a new gesture: tick every 16 ms with the current generation
};

// The committed clip exists and no trim value is being typed.
bool clip_mode_active(const LongClipView& view);

ClipInputOutcome clip_pointer_down(LongClipView& view, const ClipPointer& pointer);
// `held`: the gesture's button is still down; `captured`: the window still holds the pointer.
ClipInputOutcome clip_pointer_move(LongClipView& view, const ClipPointer& pointer, bool held, bool captured);
ClipInputOutcome clip_pointer_up(LongClipView& view, const ClipPointer& pointer);
// Drops the gesture in progress (the band as it was before, the shown cuts as they were).
bool abort_clip_gesture(LongClipView& view);
// The window lost activation: every transient edit ends. True when something was cancelled.
bool cancel_clip_interaction(LongClipView& view);
// One tick of the scrolling while a drag holds the pointer near an end of the viewport; false
// stops the loop (an older generation, no gesture, a pan, or the pointer lost).
bool clip_auto_scroll_tick(LongClipView& view, std::uint64_t generation, bool captured);

}  // namespace brivanta::long_clip
