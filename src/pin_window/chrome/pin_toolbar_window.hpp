#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "core/error.hpp"
#include "pin_window/pin_host.hpp"
#include "platform/types.hpp"
#include "ui/app.hpp"

// The pin's annotation toolbar in its own unfocusable window beside the pin: the buttons of
// `pin_toolbar` (drag, edit, the drawing tools, undo, redo, copy, save, finish), placed by
// `pin_toolbar_layout`, reaching the pin only through its `PinHost`.
namespace brivanta::pin_window {

class PinToolbarWindow {
public:
    // `dismiss_menu` closes the pin's open menu (a press on the toolbar is a press on the pin).
    PinToolbarWindow(ui::App& app, PinHost& host, std::function<void()> dismiss_menu);
    ~PinToolbarWindow();
    PinToolbarWindow(const PinToolbarWindow&) = delete;
    PinToolbarWindow& operator=(const PinToolbarWindow&) = delete;

    // Opens (or moves and redraws) the toolbar beside the pin.
    core::Result<void> show();
    void hide();
    // The pin moved or changed: the toolbar goes along when it is shown.
    void follow();
    // Closes the property bar's open popup, if any.
    void close_property_popup();
    // The toolbar's native window while it is shown.
    std::optional<platform::NativeWindow> shown_native_window() const;

    // The toolbar's state, shared with its window's view (defined with the window).
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace brivanta::pin_window
