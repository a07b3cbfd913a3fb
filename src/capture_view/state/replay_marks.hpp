#pragma once

#include <optional>
#include <utility>

#include "capture_view/first_surface_press.hpp"

// The marks a replayed first-surface record carries into the capture window while it is
// dispatched, so that the window's handlers do not act a second time on what the first surface
// already did.
namespace brivanta::capture_view {

class ReplayMarks {
public:
    // A control-text key the first surface did not act on.
    bool control_text_key() const { return control_text_key_; }
    // An Enter key-down the first surface did not act on.
    bool enter() const { return enter_; }
    // A nudge key-down (the surface already moved the pointer).
    bool nudge_key() const { return nudge_key_; }
    // A replayed record is being dispatched.
    bool dispatching() const { return dispatching_; }
    // The press the first surface received, until the view's press takes it.
    const std::optional<FirstSurfacePress>& first_surface_press() const { return first_surface_press_; }
    bool any() const { return control_text_key_ || enter_ || nudge_key_ || dispatching_ || first_surface_press_; }

    void mark_control_text_key(bool marked) { control_text_key_ = marked; }
    void mark_enter(bool marked) { enter_ = marked; }
    void mark_nudge_key(bool marked) { nudge_key_ = marked; }
    void begin_dispatch() { dispatching_ = true; }
    void hold_first_surface_press(FirstSurfacePress press) { first_surface_press_ = press; }
    std::optional<FirstSurfacePress> take_first_surface_press() { return std::exchange(first_surface_press_, std::nullopt); }
    void drop_first_surface_press() { first_surface_press_.reset(); }
    void clear() { *this = {}; }

private:
    bool control_text_key_ = false;
    bool enter_ = false;
    bool nudge_key_ = false;
    bool dispatching_ = false;
    std::optional<FirstSurfacePress> first_surface_press_;
};

}  // namespace brivanta::capture_view
