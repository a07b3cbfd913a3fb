/*
 * Chooses, frame by frame, which hover target to draw and where its rectangle stands. Both update
 * methods note the pointer first, then decide whether the candidate replaces displayed_, and
 * finish through result(), which drops an ended animation and builds the frame. displayed_ is the
 * target already switched to; animation_ tells how far the drawn rectangle has travelled towards
 * it. Snap mode may park a candidate in pending_ or start linger_since_, while window mode holds
 * the old control briefly after the pointer context changes.
 */
#include "detection/control_feedback.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brivanta::detection {
namespace {

using namespace std::chrono_literals;

constexpr auto kLinger = 1s;
constexpr auto kPendingWait = 100ms;
constexpr auto kPointerRest = 32ms;
constexpr auto kWindowModeHold = 150ms;
constexpr auto kWindowModeTransition = 32ms;
constexpr auto kShortAnimation = 100ms;
constexpr auto kLongAnimation = 140ms;

// Half-open: x 10 with width 5 holds 10 to 14. Negative coordinates are refused before the casts,
// which would make them huge, and far edges are summed in 64 bits so they cannot wrap.
bool contains(const CanvasRect& rect, CanvasPoint point) {
    return point.x >= 0 && point.y >= 0 && static_cast<std::uint32_t>(point.x) >= rect.x &&
           static_cast<std::uint32_t>(point.y) >= rect.y &&
           static_cast<std::uint64_t>(point.x) < std::uint64_t{rect.x} + rect.width &&
           static_cast<std::uint64_t>(point.y) < std::uint64_t{rect.y} + rect.height;
}

std::uint64_t right_of(const CanvasRect& r) { return std::uint64_t{r.x} + r.width; }
std::uint64_t bottom_of(const CanvasRect& r) { return std::uint64_t{r.y} + r.height; }

bool encloses(const CanvasRect& outer, const CanvasRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && right_of(outer) >= right_of(inner) &&
           bottom_of(outer) >= bottom_of(inner);
}

bool same_target(const HoverCandidate& a, const HoverCandidate& b) {
    return a.window == b.window && a.rectangle == b.rectangle;
}

std::uint64_t saturating_times(std::uint64_t value, std::uint64_t factor) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(value, factor, &product) ? std::numeric_limits<std::uint64_t>::max()
                                                           : product;
}

}  // namespace

FeedbackClock::duration feedback_animation_duration(const CanvasRect& from, const CanvasRect& to) {
    const std::uint64_t a = from.area();
    const std::uint64_t b = to.area();
    const std::uint64_t smaller = std::min(a, b);
    const std::uint64_t larger = std::max(a, b);
    // The box spans both rectangles, so it grows with distance as well as size. Two 100x100 frames
    // at (0,0) and (1500,900) give 1600x1000 = 1,600,000, above 640,000, and twice that exceeds 5
    // * 10,000, so the move counts as far.
    const std::uint64_t box_width = std::max(right_of(from), right_of(to)) - std::min(from.x, to.x);
    const std::uint64_t box_height = std::max(bottom_of(from), bottom_of(to)) - std::min(from.y, to.y);
    const std::uint64_t box = saturating_times(box_width, box_height);
    const bool far = box >= 640'000 && saturating_times(box, 2) >= saturating_times(smaller, 5);
    if (smaller == 0 || larger > 999'999 || far) return kLongAnimation;
    return kShortAnimation;
}

CanvasRect interpolate_feedback_rect(const CanvasRect& from, const CanvasRect& to,
                                     FeedbackClock::duration elapsed,
                                     FeedbackClock::duration duration) {
    // The tiny floor keeps a zero duration from causing a division by zero.
    const double seconds = std::max(std::chrono::duration<double>(duration).count(), 0x1p-52);
    const double t = std::min(std::chrono::duration<double>(elapsed).count() / seconds, 1.0);
    // Halfway through, t = 0.5 gives e = 1 - 0.125 = 0.875, so an edge going from 0 to 100 is
    // drawn at 88 after rounding.
    const double e = 1.0 - (1.0 - t) * (1.0 - t) * (1.0 - t);
    const auto edge = [e](double a, double b) {
        const double value = std::round(a + (b - a) * e);
        return static_cast<std::uint64_t>(std::clamp(value, 0.0, 4294967295.0));
    };
    // Edges are interpolated rather than sizes, so an edge that both rectangles share stays still
    // during the move.
    const std::uint64_t left = edge(from.x, to.x);
    const std::uint64_t top = edge(from.y, to.y);
    const std::uint64_t right = edge(static_cast<double>(right_of(from)), static_cast<double>(right_of(to)));
    const std::uint64_t bottom = edge(static_cast<double>(bottom_of(from)), static_cast<double>(bottom_of(to)));
    return {static_cast<std::uint32_t>(left), static_cast<std::uint32_t>(top),
            right > left ? static_cast<std::uint32_t>(right - left) : 1u,
            bottom > top ? static_cast<std::uint32_t>(bottom - top) : 1u};
}

// Repeated frames with the same pointer and window leave context_changed_ alone; that lets the
// time since then grow to kPointerRest and kWindowModeHold.
void ControlFeedback::note_feedback_pointer(const FeedbackPointer& pointer, FeedbackInstant now) {
    const bool changed = !context_ || context_->position != pointer.position ||
                         context_->window_present != pointer.window_present ||
                         context_->window != pointer.window;
    if (!changed) return;
    context_ = pointer;
    context_changed_ = now;
}

void ControlFeedback::reset_control_hover() {
    displayed_.reset();
    pending_.reset();
    linger_since_.reset();
    animation_.reset();
}

bool ControlFeedback::lingering(FeedbackInstant now) const {
    return linger_since_ && now - *linger_since_ >= kLinger;
}

// Tests the target rectangle, not the animated one, so a click during a transition goes by the
// target already switched to.
std::optional<HoverCandidate> ControlFeedback::feedback_keeps_control(const FeedbackPointer& pointer,
                                                                      FeedbackInstant now) const {
    if (!displayed_ || displayed_->window_level) return std::nullopt;
    const auto& d = *displayed_;
    const bool held = d.wheel_chosen || (d.control && d.complete && d.finished && !d.recent_repick);
    if (!held || !pointer.window_present || pointer.window != d.window ||
        !contains(d.rectangle, pointer.position) || lingering(now))
        return std::nullopt;
    return displayed_;
}

bool ControlFeedback::feedback_allows_window(bool window_present, platform::NativeWindow window,
                                             FeedbackInstant now) const {
    if (!window_present) return false;
    if (!displayed_ || displayed_->window != window || !displayed_->control) return true;
    return lingering(now);
}

// Needs pending_ to be set. An answer from another probe point confirms the jump at once;
// otherwise the candidate waits 100 ms from when it was parked or until the pointer has rested 32
// ms, whichever comes first.
bool ControlFeedback::pending_ready(const HoverCandidate& candidate, FeedbackInstant now) const {
    return pending_->probe_point != candidate.probe_point || now - pending_->since >= kPendingWait ||
           now - context_changed_ >= kPointerRest;
}

std::optional<CanvasRect> ControlFeedback::drawn_rectangle(FeedbackInstant now) const {
    if (!displayed_) return std::nullopt;
    if (!animation_) return displayed_->rectangle;
    return interpolate_feedback_rect(animation_->from, animation_->to, now - animation_->start,
                                     animation_->duration);
}

void ControlFeedback::start_transition(const HoverCandidate& candidate, FeedbackInstant now,
                                       std::optional<FeedbackClock::duration> fixed_duration) {
    // Must be read before displayed_ changes, because without an animation it is the rectangle of
    // displayed_. During one it is the in-between rectangle, so a new move starts where the old
    // one had got to.
    const auto drawn = drawn_rectangle(now);
    displayed_ = candidate;
    pending_.reset();
    const bool animate = drawn && *drawn != candidate.rectangle &&
                         (fixed_duration || candidate.wheel_chosen);
    if (!animate) {
        animation_.reset();
        return;
    }
    animation_ = Animation{*drawn, candidate.rectangle, now,
                           fixed_duration.value_or(feedback_animation_duration(*drawn, candidate.rectangle))};
}

std::optional<FeedbackFrame> ControlFeedback::result(FeedbackInstant now, bool holding) {
    if (animation_ && now - animation_->start >= animation_->duration) animation_.reset();
    if (!displayed_) return std::nullopt;
    // A held frame also reports animating: next_feedback_deadline() does not cover the hold, so
    // this flag is the sign that the frame may still change.
    return FeedbackFrame{displayed_->label, *drawn_rectangle(now), animation_.has_value() || holding};
}

std::optional<FeedbackFrame> ControlFeedback::update_snap_feedback(
    const std::optional<HoverCandidate>& candidate, const FeedbackPointer& pointer, FeedbackInstant now) {
    note_feedback_pointer(pointer, now);

    bool accepted = candidate && pointer.window_present && candidate->window == pointer.window &&
                    contains(candidate->rectangle, pointer.position) &&
                    (candidate->window_level || candidate->wheel_chosen ||
                     (candidate->complete && candidate->finished && !candidate->recent_repick));
    if (accepted && candidate->window_level) {
        accepted = !displayed_ || displayed_->window != candidate->window || !displayed_->control ||
                   lingering(now);
    }

    if (accepted) {
        const HoverCandidate& c = *candidate;
        linger_since_.reset();
        if (c.window_level || !displayed_ || displayed_->window_level || displayed_->window != c.window) {
            displayed_ = c;
            pending_.reset();
            animation_.reset();
        } else if (displayed_->rectangle == c.rectangle) {
            // The label and flags are refreshed, and a running animation goes on because it
            // already heads for this rectangle.
            displayed_ = c;
            pending_.reset();
        } else {
            const bool at_probe = c.probe_point && *c.probe_point == pointer.position;
            // With 5,000 pixels displayed, a candidate of 19,999 is a refinement and taken at
            // once, while one of 20,000 has to wait unless another condition lets it through.
            const bool refinement = c.rectangle.area() < saturating_times(displayed_->rectangle.area(), 4);
            if (!c.probe_point || c.wheel_chosen || at_probe || refinement) {
                start_transition(c, now, std::nullopt);
            } else if (pending_ && pending_->window == c.window && pending_->rectangle == c.rectangle) {
                if (pending_ready(c, now)) start_transition(c, now, std::nullopt);
            } else {
                pending_ = Pending{now, c.window, c.rectangle, c.probe_point};
            }
        }
    } else {
        pending_.reset();
        if (displayed_) {
            // Set once, so a run of refused frames counts from the first one and the control
            // cannot linger past the second.
            if (!linger_since_) linger_since_ = now;
            if (!pointer.window_present || pointer.window != displayed_->window || lingering(now))
                reset_control_hover();
        }
    }
    return result(now, false);
}

std::optional<FeedbackFrame> ControlFeedback::update_window_feedback(
    const std::optional<HoverCandidate>& candidate, const FeedbackPointer& pointer, FeedbackInstant now) {
    note_feedback_pointer(pointer, now);
    // Debouncing belongs to snap mode; a candidate left parked would keep adding deadlines here.
    pending_.reset();

    if (displayed_ && now - context_changed_ < kWindowModeHold && displayed_->control) {
        const auto& d = *displayed_;
        // Quiet means nothing calls for a change: no wheel choice, no recent repick, and no
        // complete leaf unless the pointer is still inside the displayed control.
        const bool quiet_candidate =
            !candidate || (!candidate->wheel_chosen && !candidate->recent_repick &&
                           (!(candidate->complete && candidate->leaf) ||
                            contains(d.rectangle, pointer.position)));
        const bool complete_control = candidate && candidate->complete && candidate->control;
        // Even a complete control does not end the hold if it is a larger one around the displayed
        // control in the same window.
        const bool holds_against =
            !candidate || !complete_control ||
            (candidate->window == d.window && encloses(candidate->rectangle, d.rectangle) &&
             candidate->rectangle != d.rectangle);
        if (quiet_candidate && holds_against) return result(now, true);
    }

    if (candidate && displayed_ && same_target(*candidate, *displayed_)) {
        displayed_ = *candidate;
    } else if (!candidate) {
        reset_control_hover();
    } else if (drawn_rectangle(now)) {
        start_transition(*candidate, now, kWindowModeTransition);
    } else {
        displayed_ = *candidate;
        animation_.reset();
    }
    return result(now, false);
}

// Mirrors the waits in lingering() and pending_ready(). The result may already be past: a pointer
// at rest since 0 ms and a candidate parked at 50 ms give 32 ms, so the next frame can promote it.
std::optional<FeedbackInstant> ControlFeedback::next_feedback_deadline() const {
    std::optional<FeedbackInstant> earliest;
    const auto consider = [&earliest](FeedbackInstant at) {
        if (!earliest || at < *earliest) earliest = at;
    };
    if (linger_since_) consider(*linger_since_ + kLinger);
    if (pending_) {
        consider(pending_->since + kPendingWait);
        consider(context_changed_ + kPointerRest);
    }
    return earliest;
}

}  // namespace brivanta::detection
