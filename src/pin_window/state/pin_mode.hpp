#pragma once

#include <memory>
#include <optional>
#include <variant>

#include "pin_window/pin_colour_pick.hpp"
#include "pin_window/pin_gesture.hpp"
#include "ui/box_model.hpp"

namespace brivanta::toolbar {
class TextField;
}

// What a pin is doing with the pointer and the keys: one state at a time. The pin's key handler
// and its action runner look here first to decide where a key or a command goes.
namespace brivanta::pin_window {

struct PinIdle {};

// The left button moves the window, resizes it from a corner or drags the image out. Colour
// picking goes on under it (Alt and a press move the window, Ctrl and a drag take the image out)
// and is back in charge once the gesture ends.
struct PinWindowGesturing {
    WindowGesture gesture;
    std::optional<PinColourPick> picking;
};

// A pointer gesture of the annotation layer.
struct PinDrawing {};

// The pin is a colour picker over its own image.
struct PinPicking {
    PinColourPick colour_pick;
};

// The title input over the pin, and where it was drawn last (logical pixels).
struct PinTitleEditing {
    std::shared_ptr<toolbar::TextField> editor;
    std::optional<ui::Bounds> editor_bounds;
};

// A framed pin no longer fits the desktop and is shrunk to what does: it shows only its message,
// and Esc closes it.
struct PinFitting {};

// The record's last write is under way: the pin takes no more commands.
struct PinClosing {};

using PinModeState =
    std::variant<PinIdle, PinWindowGesturing, PinDrawing, PinPicking, PinTitleEditing, PinFitting, PinClosing>;

class PinMode {
public:
    const PinModeState& state() const { return state_; }
    template <class State> bool is() const { return std::holds_alternative<State>(state_); }

    // The window gesture under way; tracking it marks it moved.
    const WindowGesture* gesture() const;
    WindowGesture* gesture();
    // The colour picker while it is on, also under a window gesture.
    const PinColourPick* picking() const;
    PinColourPick* picking();
    // The open title input.
    toolbar::TextField* title_editor() const;
    std::optional<ui::Bounds> title_editor_bounds() const;

    // Each start says whether the pin took the state; each end whether it was in it, and leaves it
    // idle (a gesture leaves the picking it carried).
    bool start_gesture(const WindowGesture& gesture);  // from idle, picking or another gesture
    bool end_gesture();
    bool start_drawing();  // from idle or drawing
    bool end_drawing();
    bool start_picking(const PinColourPick& pick);  // from idle
    bool end_picking();  // also under a gesture, which goes on without it
    bool start_title_edit(std::shared_ptr<toolbar::TextField> editor);  // from idle
    void title_editor_drawn(const ui::Bounds& bounds);
    bool end_title_edit();
    bool start_fitting();  // from anything but closing
    bool end_fitting();
    void start_closing();  // from anything
    bool end_closing();

private:
    template <class State> bool leave();

    PinModeState state_;
};

}  // namespace brivanta::pin_window
