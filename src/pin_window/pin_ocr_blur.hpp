#pragma once

#include <string_view>
#include <vector>

#include "pin_window/state/pin_ocr_state.hpp"
#include "ui/element.hpp"
#include "ui/window.hpp"

// A text-selection drag must not outlive the keyboard focus of the element it runs in: when the
// pin's recognised text loses the focus, the drag of the recognition that was current when the
// watch started ends and the window redraws.
namespace brivanta::pin_window {

class PinView;

// A focus change: the focus path before and after it, outermost element first.
struct PinOcrFocusChange {
    std::vector<ui::ElementId> before;
    std::vector<ui::ElementId> after;
};

// True when `ocr_element` held the focus innermost before the change and does not after it.
bool pin_ocr_focus_left(const PinOcrFocusChange& change, std::string_view ocr_element);

// Ends the text-selection drag of the installed result `session` (compared by identity) and clears
// the selection it was making. True when a drag held the pointer (the caller gives it back).
bool cancel_pin_ocr_drag(PinOcrState& state, const void* session);

// Reacts to a focus change of the pin window for the recognition `session`.
void reset_pin_ocr_on_blur(const PinOcrFocusChange& change, PinView& view, ui::Window& window, const void* session);

// Starts watching the pin's focus for the installed result; the watch ends with the subscription.
ui::Subscription watch_pin_ocr_blur(PinView& view, ui::Window& window);

} // namespace brivanta::pin_window
