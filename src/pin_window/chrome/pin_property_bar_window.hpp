#pragma once

#include <memory>

#include "core/geometry.hpp"
#include "pin_window/pin_host.hpp"
#include "ui/app.hpp"

// The property bar of a pin in annotation mode: its own unfocusable window on the toolbar's side
// away from the pin, showing the property row of the shown tool (the focused object's, else the
// current one) over the pin's annotation editor, and the open property popup in a further window
// beside it. The toolbar opens, moves and closes it.
namespace brivanta::pin_window {

class PinPropertyBarWindow {
public:
    PinPropertyBarWindow(ui::App& app, PinHost& host);
    ~PinPropertyBarWindow();
    PinPropertyBarWindow(const PinPropertyBarWindow&) = delete;
    PinPropertyBarWindow& operator=(const PinPropertyBarWindow&) = delete;

    // Opens, moves or closes the bar for the toolbar standing at `toolbar` (physical pixels), and
    // its popup window for the property popup open in the bar.
    void sync(const core::DesktopRect& toolbar, bool toolbar_above);
    // Closes the bar and its popup (annotation mode ended, the toolbar closed).
    void close();
    // Closes the open property popup and keeps the bar (a press outside the popup).
    void close_popup();

    // The bar's state, shared with its windows' views (defined with the windows).
    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace brivanta::pin_window
