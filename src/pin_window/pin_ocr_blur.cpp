#include "pin_window/pin_ocr_blur.hpp"

#include "pin_window/pin_ocr_find.hpp"
#include "pin_window/pin_view.hpp"

namespace brivanta::pin_window {

bool pin_ocr_focus_left(const PinOcrFocusChange& change, std::string_view ocr_element) {
    const bool held = !change.before.empty() && change.before.back() == ocr_element;
    const bool holds = !change.after.empty() && change.after.back() == ocr_element;
    return held && !holds;
}

bool cancel_pin_ocr_drag(PinOcrState& state, const void* session) {
    if (!state.result().installed() || state.result().installed()->result.get() != session || !state.text().drag_anchor()) return false;
    state.text().set_range(std::nullopt);
    state.text().set_keyboard(std::nullopt);
    state.text().show_tools(false);
    return state.text().end_drag();
}

void reset_pin_ocr_on_blur(const PinOcrFocusChange& change, PinView& view, ui::Window& window, const void* session) {
    if (!pin_ocr_focus_left(change, PinView::kRootId)) return;
    // A click pending on a panel of the recognised text goes with the focus.
    clear_pin_find_actions(view);
    view.ocr().panels().sensitive_cell()->clear();
    if (cancel_pin_ocr_drag(view.ocr(), session)) window.release_pointer();
    window.refresh();
}

ui::Subscription watch_pin_ocr_blur(PinView& view, ui::Window& window) {
    const void* session = view.ocr().result().installed() ? view.ocr().result().installed()->result.get() : nullptr;
    // The UI layer tells a focus handle when it gains or loses the focus; the recognised text is
    // drawn in the pin's root, which holds the handle, so losing it is the root leaving the path.
    return window.on_focus_change(view.focus_handle(), [weak = view.weak_from_this(), session](bool focused, ui::Window& w) {
        auto live = weak.lock();
        if (!live) return;
        const std::vector<ui::ElementId> root{std::string(PinView::kRootId)};
        reset_pin_ocr_on_blur({root, focused ? root : std::vector<ui::ElementId>{}}, *live, w, session);
    });
}

} // namespace brivanta::pin_window
