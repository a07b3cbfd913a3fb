#pragma once

// How the pin window behaves among the others: locked against moves, zooms and edits, kept on
// top, with its glow, and click-through (the pointer goes to the window below).
namespace brivanta::pin_window {

class PinWindowFlags {
public:
    PinWindowFlags(bool locked, bool always_on_top, bool window_shadow, bool click_through)
        : locked_(locked), always_on_top_(always_on_top), window_shadow_(window_shadow), click_through_(click_through) {}

    bool locked() const { return locked_; }
    bool always_on_top() const { return always_on_top_; }
    bool window_shadow() const { return window_shadow_; }
    bool click_through() const { return click_through_; }

    void toggle_lock() { locked_ = !locked_; }
    void toggle_shadow() { window_shadow_ = !window_shadow_; }
    // What the window now has (each after the window system took it).
    void set_always_on_top(bool on) { always_on_top_ = on; }
    void set_click_through(bool on) { click_through_ = on; }
    // A control request's outcome, as stored in the record.
    void set_interactive(bool locked, bool click_through) {
        locked_ = locked;
        click_through_ = click_through;
    }

private:
    bool locked_;
    bool always_on_top_;
    bool window_shadow_;
    bool click_through_;
};

}  // namespace brivanta::pin_window
