#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/geometry.hpp"
#include "platform/types.hpp"

// How the hover frame of the capture window changes over time. Probe answers come late and in
// bursts (a window, then a control, then a smaller control); drawing each as it comes would
// flicker. The feedback keeps one displayed target, takes refinements at once, debounces large
// jumps, lets a control linger when answers fall back to the window, and animates between frames.
// UI thread only; every call takes the instant it runs at, so tests drive it with their own clock.
namespace brivanta::detection {

using FeedbackClock = std::chrono::steady_clock;
using FeedbackInstant = FeedbackClock::time_point;
// Canvas pixels of the frozen image.
using CanvasRect = core::Rect<std::uint32_t>;
using CanvasPoint = core::Point<std::int32_t>;

// What the renderer offers each frame (from the hover target and the current layer state).
struct HoverCandidate {
    std::string label;
    CanvasRect rectangle;
    platform::NativeWindow window = 0;
    std::optional<CanvasPoint> probe_point;
    bool window_level = false;
    bool control = false;
    bool leaf = false;
    bool complete = false;
    bool finished = false;
    bool wheel_chosen = false;
    bool recent_repick = false;
};

// Where the pointer is and which frozen window lies under it.
struct FeedbackPointer {
    CanvasPoint position;
    bool window_present = false;
    platform::NativeWindow window = 0;
};

struct FeedbackFrame {
    std::string label;
    CanvasRect rectangle;
    bool animating = false;
};

class ControlFeedback {
public:
    explicit ControlFeedback(FeedbackInstant created) : context_changed_(created) {}

    void note_feedback_pointer(const FeedbackPointer& pointer, FeedbackInstant now);
    // Forgets what is displayed, pending, lingering or animating.
    void reset_control_hover();

    // One frame with auto-snap on.
    std::optional<FeedbackFrame> update_snap_feedback(const std::optional<HoverCandidate>& candidate,
                                                      const FeedbackPointer& pointer,
                                                      FeedbackInstant now);
    // One frame with auto-snap off.
    std::optional<FeedbackFrame> update_window_feedback(const std::optional<HoverCandidate>& candidate,
                                                        const FeedbackPointer& pointer,
                                                        FeedbackInstant now);

    // When the result may change without input; the renderer schedules one repaint for it.
    std::optional<FeedbackInstant> next_feedback_deadline() const;

    // The displayed control a click should still select, if any.
    std::optional<HoverCandidate> feedback_keeps_control(const FeedbackPointer& pointer,
                                                         FeedbackInstant now) const;
    // Whether the window-level frame may be offered now.
    bool feedback_allows_window(bool window_present, platform::NativeWindow window,
                                FeedbackInstant now) const;

private:
    struct Pending {
        FeedbackInstant since;
        platform::NativeWindow window = 0;
        CanvasRect rectangle;
        std::optional<CanvasPoint> probe_point;
    };
    struct Animation {
        CanvasRect from;
        CanvasRect to;
        FeedbackInstant start;
        FeedbackClock::duration duration;
    };

    bool lingering(FeedbackInstant now) const;
    bool pending_ready(const HoverCandidate& candidate, FeedbackInstant now) const;
    std::optional<CanvasRect> drawn_rectangle(FeedbackInstant now) const;
    void start_transition(const HoverCandidate& candidate, FeedbackInstant now,
                          std::optional<FeedbackClock::duration> fixed_duration);
    std::optional<FeedbackFrame> result(FeedbackInstant now, bool holding);

    std::optional<FeedbackPointer> context_;
    FeedbackInstant context_changed_;
    std::optional<HoverCandidate> displayed_;
    std::optional<Pending> pending_;
    std::optional<FeedbackInstant> linger_since_;
    std::optional<Animation> animation_;
};

// How long a wheel transition between two frames animates: 140 ms for large or far moves, else
// 100 ms.
FeedbackClock::duration feedback_animation_duration(const CanvasRect& from, const CanvasRect& to);

// The frame drawn `elapsed` into an animation of `duration` (ease-out cubic, edges rounded).
CanvasRect interpolate_feedback_rect(const CanvasRect& from, const CanvasRect& to,
                                     FeedbackClock::duration elapsed,
                                     FeedbackClock::duration duration);

}  // namespace brivanta::detection
