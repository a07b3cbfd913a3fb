#pragma once

// What holds the pointer or the keyboard away from the canvas without being the view's own: the
// toolbar dragged by its grip (the window's bars hold the pointer meanwhile), the property row's
// watermark text field holding the keyboard focus (typed text and the input method's composition
// go there, and the canvas's keys, clicks and double clicks wait), and the input method composing
// in the open text edit. The window reports each as it changes.
namespace brivanta::capture_view {

class InputHolds {
public:
    bool toolbar_dragged() const { return toolbar_drag_; }
    void set_toolbar_drag(bool dragged) { toolbar_drag_ = dragged; }
    void end_toolbar_drag() { toolbar_drag_ = false; }

    bool watermark_focused() const { return watermark_focused_; }
    void set_watermark_focus(bool focused) { watermark_focused_ = focused; }

    bool composing() const { return composing_; }
    void set_composing(bool composing) { composing_ = composing; }
    void end_composition() { composing_ = false; }

    // The keyboard is busy elsewhere: a composition, or the watermark field's focus.
    bool keyboard_elsewhere() const { return composing_ || watermark_focused_; }

private:
    bool toolbar_drag_ = false;
    bool watermark_focused_ = false;
    bool composing_ = false;
};

}  // namespace brivanta::capture_view
